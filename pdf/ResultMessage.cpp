// ResultMessage.cpp - what both front ends say of a conversion's outcome: the result line.
#include "ResultMessage.h"

std::string ResultMessage(TConversionStatus status, const std::string& outputPath) {
    switch (status) {
    case TConversionStatus::Written:
        return "Done, PDF saved as: " + outputPath;
    case TConversionStatus::OutputRefused:
        return "Can not write to output file !";
    case TConversionStatus::WriteFailed:
        return "Unexpected error !";
    case TConversionStatus::Cancelled:
        return "Export cancelled";
    case TConversionStatus::EntryRejected:
        break;
    }
    return "Problem inserting the image !";
}
