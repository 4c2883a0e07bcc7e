// ResultMessage.h - the one line that both front ends show for a writer's result code.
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
