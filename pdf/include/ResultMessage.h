// ResultMessage.h - what both front ends say of a writer's result: the one result line. Why
// an entry was refused, or the output could not be written, is Describe's (Conversion.h).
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
