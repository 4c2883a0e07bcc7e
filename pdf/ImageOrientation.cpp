// ImageOrientation.cpp - a JPEG's EXIF orientation, read by the writer's marker walk.
#include "ImageOrientation.h"

#include "FileIo.h"
#include "JpegProbe.h"

int32_t ReadJpegOrientation(const std::string& path) {
    // Deliberate: the walk is asked for grey frames too, so that a picture the writer
    // accepts only with AcceptGrey stands upright in the preview all the same.
    try {
        TJpegFacts facts;
        TFileStatus status;
        int error = 0;
        const TProbeOutcome outcome =
            ProbeJpeg(PosixFileLayer(), path, /*knownRegular=*/false,
                      TProbeWants{.Grey = true, .Exif = true}, facts, status, error);
        if (outcome != TProbeOutcome::Accepted ||
            facts.OrientationState != TOrientationState::Valid) {
            return 0;
        }
        return facts.Orientation;
    } catch (...) {
        return 0; // an allocation that failed: nothing known
    }
}
