// ResultMessage.h - what both front ends say of a writer's result: the one result line, and
// why an entry was rejected.
#pragma once

#include <cstdint>
#include <string>

// Tests -3, -2, -1 and -4 in that order; every other value is a rejected entry:
//   -3 "Unexpected error !"
//   -2 "Done, PDF saved as: " followed by outputPath
//   -1 "Can not write to output file !"
//   -4 "Export cancelled" (only a front end that asked the writer to stop meets it)
//   else "Problem inserting the image !"
std::string ResultMessage(int32_t result, const std::string& outputPath);

// Why the writer rejected the entry at `path`, asked again after it returned, from what the
// file layer's open for reading answers: "cannot be opened", "not a regular file", "locked
// by another run", "12-bit samples; only 8-bit JPEGs can be placed" (with the precision the
// frame header gives), "not a baseline or progressive JPEG with 3 or 4 components" ("1, 3 or
// 4" with `acceptGrey`, as TPdfOptions::AcceptGrey), or `changed` when the file now passes
// (or, with `knownRegular`, a link now stands where a directory listing saw a regular file).
// Opens nothing but a regular file, never blocks. Convert's outcome says the same without
// opening the file again (Describe in Conversion.h); this stays for plkw until it reads that.
std::string RejectionReason(const std::string& path, bool knownRegular, const std::string& changed,
                            bool acceptGrey = false);
