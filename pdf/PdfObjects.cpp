// PdfObjects.cpp - the object numbers and page setups that the objects' text follows, and
// numbers as PDF text.
#include "PdfObjects.h"

// A number as PDF text: a whole number in decimal, anything else with at most four
// decimals and no trailing zeros (no exponent, no "-0"). Returns the characters written;
// `out` has room for MaxNumberLength + 6.
size_t FormatReal(double value, char* out) {
    constexpr double WholeLimit = 1e15;
    if (value == static_cast<double>(static_cast<int64_t>(value)) && value > -WholeLimit &&
        value < WholeLimit) {
        return static_cast<size_t>(
            std::to_chars(out, out + MaxNumberLength, static_cast<int64_t>(value)).ptr - out);
    }
    char* end =
        std::to_chars(out, out + MaxNumberLength + 6, value, std::chars_format::fixed, 4).ptr;
    while (end[-1] == '0') {
        --end;
    }
    if (end[-1] == '.') {
        --end;
    }
    if (end - out == 2 && out[0] == '-' && out[1] == '0') {
        out[0] = '0';
        end = out + 1;
    }
    return static_cast<size_t>(end - out);
}

int64_t FirstExtraObject(int64_t pageCount) {
    return 3 * pageCount + 3;
}

TPageSetup PageSetup(const TCheckedList& checked, const TPlan& plan, int64_t k) {
    const auto index = static_cast<size_t>(k);
    TPageSetup setup;
    setup.frame = checked[index];
    setup.geometry = PageGeometry(plan.Options(), plan.Facts(index, setup.frame));
    const int32_t profile = plan.ProfileOf(index);
    if (profile >= 0) {
        setup.profileObject = FirstExtraObject(static_cast<int64_t>(checked.Count())) + profile;
    }
    if (plan.Options().Strip) {
        setup.kept = plan.KeptOf(index);
        setup.keptLength = plan.KeptLength(index);
        setup.keptDigest = plan.KeptDigest(index);
    }
    setup.streamEol = plan.Options().PdfA;
    setup.picture = plan.PictureOf(index);
    if (setup.picture != nullptr) {
        const int32_t mask = plan.SoftMaskOf(index);
        if (mask >= 0) {
            setup.softMaskObject = FirstExtraObject(static_cast<int64_t>(checked.Count())) +
                                   static_cast<int64_t>(plan.Profiles().size()) + mask;
        }
    }
    return setup;
}

int64_t MetadataObject(int64_t pageCount, const TPlan& plan) {
    return FirstExtraObject(pageCount) + static_cast<int64_t>(plan.Profiles().size()) +
           static_cast<int64_t>(plan.SoftMaskEntries().size()) + 1;
}
