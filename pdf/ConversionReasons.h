// ConversionReasons.h - how the core turns what a call or the probe answered into the
// reason of a conversion's outcome. Internal to the core.
#pragma once

#include "Conversion.h"
#include "JpegProbe.h"

// Why an entry could not be opened for reading, from the file layer's errno (see
// TFileLayer::OpenForReading). `knownRegular`: a listing said it was a regular file, so a
// link found there (ELOOP) means it changed.
[[nodiscard]] TConversionReason OpenReason(int error, bool knownRegular);

// The reason for a probe that did not accept an entry (ProbeJpeg's outcome and error).
[[nodiscard]] TConversionReason ProbeReason(TProbeOutcome outcome, int error, bool knownRegular,
                                            const TJpegFacts& facts);

// Why the output could not be opened, from TFileLayer::CreateOutput's or AdoptOutput's errno.
[[nodiscard]] TConversionReason CreateReason(int error);

// Why a write or copy to the output failed, from its errno.
[[nodiscard]] TConversionReason WriteReason(int error);
