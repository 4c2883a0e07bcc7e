// ResultMessage.cpp - what both front ends say of a writer's result: the result line.
#include "ResultMessage.h"

#include "jpeg2pdf.h"

std::string ResultMessage(int32_t result, const std::string& outputPath) {
    if (result == PdfFailedWriting) {
        return "Unexpected error !";
    }
    if (result == PdfWritten) {
        return "Done, PDF saved as: " + outputPath;
    }
    if (result == PdfNoOutput) {
        return "Can not write to output file !";
    }
    if (result == PdfCancelled) {
        return "Export cancelled";
    }
    return "Problem inserting the image !";
}
