// FuzzSupport.h - what both fuzz targets check against: a second walk of the JPEG marker
// rules over bytes in memory, a model of the document, a reader of a document's
// cross-reference table. Faults come from TFaultySystem (pdf/tests/FaultySystem.h), below
// the real file layer.
//
// None of this shares code with pdf/: the walk works on a byte array with plain
// indices, the document is assembled from its layout with std::string, and the
// cross-reference check parses the written file from its end.
#pragma once

#include "CoreEntryPoints.h"
#include "DocumentModel.h"
#include "FaultySystem.h"
#include "FileIo.h"
#include "jpeg2pdf.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzsupport {

// Stops the fuzzer with a finding: libFuzzer reports the abort and keeps the input.
[[noreturn]] inline void Fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "PROPERTY VIOLATED: %s %s\n", what, detail.c_str());
    std::abort();
}

inline void Check(bool condition, const char* what, const std::string& detail = {}) {
    if (!condition) {
        Fail(what, detail);
    }
}

struct TModelFrame {
    bool accepted = false;
    int32_t width = 0;
    int32_t height = 0;
    bool cmyk = false;
    int kind = 0;      // the walk ended at a frame of another kind: its marker's second byte
    int precision = 0; // and that frame's P
};

// The marker rules, walked over the whole file in memory:
//   FF D8 at 0, then from position 2 a sequence of
//     FF (as the first byte of FFFF)             fill: the walk moves on by one byte
//     M(2) L(2) body(L-2)                        for any M but the ones below
//     FFC0/FFC2(2) Lf(2) P(1) Y(2) X(2) Nf(1)    ends the walk: P 8, Nf 3 or 4, X and Y
//                                                not 0 accepted
//     FFC1, FFC3, FFC5-7, FFC9-B, FFCD-F, FFDE   ends the walk: not accepted, the kind and
//       (2) Lf(2) P(1)                           P told
//     FFD9                                       ends the walk: not accepted
// A value that does not lie wholly inside the file ends the walk: not accepted.
inline TModelFrame WalkMarkers(std::span<const uint8_t> file) {
    const auto size = static_cast<int64_t>(file.size());
    auto inside = [&](int64_t at, int64_t count) { return at >= 0 && at + count <= size; };
    auto word = [&](int64_t at) { return file[at] * 256 + file[at + 1]; };

    TModelFrame frame;
    if (!inside(0, 2) || word(0) != 0xFFD8) {
        return frame;
    }
    int64_t at = 2;
    while (inside(at, 2)) {
        const int marker = word(at);
        if (marker == 0xFFC0 || marker == 0xFFC2) {
            const int64_t fields = at + 2 + 2 + 1; // behind marker, Lf and P
            if (!inside(fields, 5)) {
                return frame;
            }
            const int components = file[fields + 4];
            const int precision = file[fields - 1]; // P: bits per sample, only 8 is placed
            frame.height = word(fields);
            frame.width = word(fields + 2);
            // A frame of width or height 0 gives no page that can be drawn.
            frame.accepted = precision == 8 && (components == 3 || components == 4) &&
                             frame.width > 0 && frame.height > 0;
            frame.cmyk = components == 4;
            return frame;
        }
        const bool otherFrame = marker == 0xFFC1 || marker == 0xFFC3 ||
                                (marker >= 0xFFC5 && marker <= 0xFFC7) ||
                                (marker >= 0xFFC9 && marker <= 0xFFCB) ||
                                (marker >= 0xFFCD && marker <= 0xFFCF) || marker == 0xFFDE;
        if (otherFrame) {
            if (inside(at + 4, 1)) {
                frame.kind = marker & 0xFF;
                frame.precision = file[at + 4];
            }
            return frame;
        }
        if (marker == 0xFFFF) {
            at += 1;
            continue;
        }
        if (marker == 0xFFD9) {
            return frame;
        }
        if (!inside(at + 2, 2)) {
            return frame;
        }
        const int64_t afterLength = at + 4;
        at = afterLength + (word(at + 2) - 2);
    }
    return frame;
}

struct TModelPage {
    TModelFrame frame;
    std::string bytes; // what the JPEG file holds when it is copied
};

// The complete document for `pages` (see DocumentModel.h, shared with the core's tests).
inline std::string ModelDocument(const std::vector<TModelPage>& pages) {
    std::vector<TJpegFrameInfo> frames;
    std::vector<std::string> bytes;
    for (const TModelPage& page : pages) {
        frames.push_back({page.frame.cmyk, page.frame.width, page.frame.height});
        bytes.push_back(page.bytes);
    }
    return documentmodel::Document(frames, bytes);
}

// Reads the document from its end, as a PDF reader does: "startxref" gives the table,
// and every in-use entry j must point at the line "j 0 obj". Returns an empty string
// when all holds, else what did not.
inline std::string CheckCrossReferences(const std::string& doc) {
    // `text` stands at `pos` (never throws, whatever the document holds).
    auto at = [&](size_t pos, std::string_view text) {
        return pos <= doc.size() && std::string_view(doc).substr(pos).starts_with(text);
    };
    // The decimal number of `length` digits at `pos`, or nothing.
    auto number = [&](size_t pos, size_t length) -> std::optional<uint64_t> {
        if (length == 0 || length > 19 || pos + length > doc.size()) {
            return std::nullopt;
        }
        uint64_t value = 0;
        for (size_t i = pos; i < pos + length; ++i) {
            if (doc[i] < '0' || doc[i] > '9') {
                return std::nullopt;
            }
            value = value * 10 + static_cast<uint64_t>(doc[i] - '0');
        }
        return value;
    };
    constexpr std::string_view Tail = "\n%%EOF";
    if (!doc.ends_with(Tail)) {
        return "no %%EOF at the end";
    }
    const size_t marker = doc.rfind("\nstartxref\n");
    if (marker == std::string::npos) {
        return "no startxref";
    }
    const auto xref = number(marker + 11, doc.size() - Tail.size() - (marker + 11));
    if (!xref || !at(*xref, "xref\n0 ")) {
        return "startxref does not point at an xref line";
    }
    size_t pos = *xref + 7;
    const size_t lineEnd = doc.find('\n', pos);
    const auto entries = number(pos, lineEnd == std::string::npos ? 0 : lineEnd - pos);
    if (!entries) {
        return "no entry count";
    }
    pos = lineEnd + 1;
    if (!at(pos, "0000000000 65535 f \n")) {
        return "free-list head";
    }
    for (uint64_t j = 1; j < *entries; ++j) {
        pos += 20;
        const auto offset = number(pos, 10);
        if (!offset || !at(pos + 10, " 00000 n \n")) {
            return "entry " + std::to_string(j) + " malformed";
        }
        if (*offset == 0 || !at(*offset, std::to_string(j) + " 0 obj\n") ||
            doc[*offset - 1] != '\n') {
            return "entry " + std::to_string(j) + " points at " + std::to_string(*offset);
        }
    }
    if (!at(pos + 20, "trailer\n<<")) {
        return "no trailer after the table";
    }
    return {};
}

// Entries of /proc/self/fd (the listing's own descriptor counts on both sides).
inline int OpenDescriptorCount() {
    DIR* d = ::opendir("/proc/self/fd");
    if (d == nullptr) {
        return -1;
    }
    int count = 0;
    while (::readdir(d) != nullptr) {
        ++count;
    }
    ::closedir(d);
    return count;
}

} // namespace fuzzsupport
