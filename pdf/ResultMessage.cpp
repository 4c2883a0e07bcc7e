// ResultMessage.cpp - what both front ends say of a writer's result: the result line, and
// why an entry was rejected.
#include "ResultMessage.h"

#include "FileIo.h"
#include "ImageList.h"
#include "JpegProbe.h"
#include "jpeg2pdf.h"

#include <cerrno>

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

std::string RejectionReason(const std::string& path, bool knownRegular, const std::string& changed,
                            bool acceptGrey) {
    TFileLayer& files = PosixFileLayer();
    TFileStatus status;
    TFile file(files, files.OpenForReading(path, status, knownRegular));
    if (!file) {
        switch (errno) {
        case NotRegularFileError:
        case DirectoryError:
            return "not a regular file";
        case EWOULDBLOCK:
            return "locked by another run";
        case ELOOP:
            return knownRegular ? changed : "cannot be opened";
        default:
            return "cannot be opened";
        }
    }
    (void)file.Close();
    TJpegFacts facts;
    int error = 0;
    const TProbeOutcome outcome = ProbeJpeg(files, path, /*knownRegular=*/false,
                                            TProbeWants{.Grey = acceptGrey}, facts, status, error);
    if (outcome == TProbeOutcome::Precision) {
        return std::to_string(facts.Precision) + "-bit samples; only 8-bit JPEGs can be placed";
    }
    if (outcome != TProbeOutcome::Accepted) {
        return acceptGrey ? "not a baseline or progressive JPEG with 1, 3 or 4 components"
                          : "not a baseline or progressive JPEG with 3 or 4 components";
    }
    return changed;
}
