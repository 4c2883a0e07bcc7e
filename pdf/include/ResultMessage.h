// ResultMessage.h - what both front ends say of a conversion's outcome: the one result line.
// Why an entry was refused, or the output could not be written, is Describe's (Conversion.h).
#pragma once

#include "Conversion.h"

#include <string>

// The result line for an outcome's status:
//   Written        "Done, PDF saved as: " followed by outputPath
//   EntryRejected  "Problem inserting the image !"
//   OutputRefused  "Can not write to output file !"
//   WriteFailed    "Unexpected error !"
//   Cancelled      "Export cancelled" (only a front end that asked the run to stop meets it)
[[nodiscard]] std::string ResultMessage(TConversionStatus status, const std::string& outputPath);
