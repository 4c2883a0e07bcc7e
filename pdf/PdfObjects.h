// PdfObjects.h - the text of each object of a document (page, content stream, image head,
// profile head, catalog and page tree, archival objects, cross-reference table and trailer),
// written to any sink: the writer writes it, a counter measures it.
#pragma once

#include "CheckPass.h"
#include "PdfA.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

constexpr size_t MaxNumberLength = 20; // decimal digits of any int64_t, with a sign

// A number as PDF text: a whole number in decimal, anything else with at most four
// decimals and no trailing zeros (no exponent, no "-0"). Returns the characters written;
// `out` has room for MaxNumberLength + 6.
size_t FormatReal(double value, char* out);

// A sink that only counts the bytes that the object texts below would write, so the
// offsets of page and content objects can be computed again for the cross-reference table
// instead of being stored.
class TLengthCounter {
  public:
    void Text(std::string_view text) { length += static_cast<int64_t>(text.size()); }
    void Number(int64_t value) {
        std::array<char, MaxNumberLength> digits;
        length += std::to_chars(digits.begin(), digits.end(), value).ptr - digits.begin();
    }
    void Real(double value) {
        std::array<char, MaxNumberLength + 6> digits;
        length += static_cast<int64_t>(FormatReal(value, digits.data()));
    }
    // Counts `count` bytes copied from a file.
    void Bytes(int64_t count) { length += count; }
    // Counts bytes held in memory, of any length.
    void Data(std::string_view bytes) { length += static_cast<int64_t>(bytes.size()); }
    int64_t Length() const { return length; }
    int64_t Position() const { return length; }

  private:
    int64_t length = 0;
};

// A sink into a small fixed buffer: a content stream is built in it, so its length is that
// of its text. Text beyond the buffer is cut (a content stream has a few hundred bytes).
class TTextBuffer {
  public:
    void Text(std::string_view text) {
        const size_t count = std::min(text.size(), bytes.size() - used);
        std::memcpy(bytes.data() + used, text.data(), count);
        used += count;
    }
    void Number(int64_t value) {
        std::array<char, MaxNumberLength> digits;
        Text({digits.data(),
              static_cast<size_t>(std::to_chars(digits.begin(), digits.end(), value).ptr -
                                  digits.begin())});
    }
    void Real(double value) {
        std::array<char, MaxNumberLength + 6> digits;
        Text({digits.data(), FormatReal(value, digits.data())});
    }
    std::string_view View() const { return {bytes.data(), used}; }

  private:
    std::array<char, 512> bytes;
    size_t used = 0;
};

// Where the image objects start, kept as the length of each (4 bytes per image); an
// object of 4 GiB or more is noted apart. Offsets of the other objects need not be kept:
// they follow from the frame table.
class TImageTable {
  public:
    void Reserve(size_t count) { lengths.reserve(count); }
    void Append(int64_t length) {
        if (length < Large) {
            lengths.push_back(static_cast<uint32_t>(length));
        } else {
            lengths.push_back(Large);
            largeLengths.push_back(length);
        }
    }
    // Calls visit(offset) for each image in order, the first starting at `first`.
    template <class Visit> void ForEachOffset(int64_t first, Visit visit) const {
        int64_t offset = first;
        size_t large = 0;
        for (uint32_t length : lengths) {
            visit(offset);
            offset += length == Large ? largeLengths[large++] : length;
        }
    }

  private:
    static constexpr uint32_t Large = std::numeric_limits<uint32_t>::max();
    std::vector<uint32_t> lengths;
    std::vector<int64_t> largeLengths;
};

// One page as its three objects write it.
struct TPageSetup {
    TFrame frame;
    TPageGeometry geometry;
    int64_t profileObject = 0; // object number of its ICC profile; 0: none
    // Strip: the ranges of the file its image keeps (none: the whole file), their length.
    std::span<const TByteRange> kept;
    int64_t keptLength = 0;
    uint64_t keptDigest = 0; // what the copy of those ranges is checked against
    bool streamEol = false;  // PdfA: a line feed between each stream's data and "endstream"
    const TPicture* picture = nullptr; // a picture other than a JPEG; null: a JPEG
    int64_t softMaskObject = 0;        // object number of its soft mask; 0: none
};

// The objects after the content streams: the profiles, then the information dictionary.
int64_t FirstExtraObject(int64_t pageCount);

// Page k as the check pass placed it.
TPageSetup PageSetup(const TCheckedList& checked, const TPlan& plan, int64_t k);

// The text of each object, written to a sink: TPdfWriter writes it, TLengthCounter
// measures it. Object numbers, N pages, page index k, P profiles and M soft masks:
//   1 catalog | 2 page tree | 3 + k page | N + 3 + k image | 2N + 3 + k content stream |
//   3N + 3 + j profile j | 3N + 3 + P + m soft mask m |
//   3N + 3 + P + M information dictionary (when there is one) |
//   PDF/A's metadata and sRGB profile | the outline's root and items (Outline.h)

template <class Sink>
void PutPage(Sink& out, int64_t pageCount, int64_t k, const TPageSetup& page) {
    out.Number(3 + k);
    out.Text(" 0 obj\n<<\n/Type /Page\n/Parent 2 0 R\n/Resources\n<<\n/XObject << /Im0 ");
    out.Number(pageCount + 3 + k);
    out.Text(page.frame.Components == 1
                 ? " 0 R >>\n/ProcSet [ /PDF /ImageB ]\n>>\n/MediaBox [ 0 0 "
                 : " 0 R >>\n/ProcSet [ /PDF /ImageC ]\n>>\n/MediaBox [ 0 0 ");
    out.Real(page.geometry.BoxWidth);
    out.Text(" ");
    out.Real(page.geometry.BoxHeight);
    out.Text(" ]\n");
    if (page.geometry.Rotate != 0) {
        out.Text("/Rotate ");
        out.Number(page.geometry.Rotate);
        out.Text("\n");
    }
    if (page.geometry.UserUnit > 1) {
        out.Text("/UserUnit ");
        out.Number(page.geometry.UserUnit);
        out.Text("\n");
    }
    out.Text("/Contents ");
    out.Number(2 * pageCount + 3 + k);
    out.Text(" 0 R\n>>\nendobj\n");
}

// Content stream: maps the unit square onto the picture's place and paints the image;
// on a filled paper, cut to the area inside the margin first.
//   "q\n" [x y w h " re W n\n"] a b c d e f " cm\n/Im0 Do\nQ\n"
template <class Sink> void PutContentText(Sink& out, const TPageGeometry& geometry) {
    out.Text("q\n");
    if (geometry.Clip) {
        for (double value : geometry.ClipBox) {
            out.Real(value);
            out.Text(" ");
        }
        out.Text("re W n\n");
    }
    for (double value : geometry.Matrix) {
        out.Real(value);
        out.Text(" ");
    }
    out.Text("cm\n/Im0 Do\nQ\n");
}

template <class Sink>
void PutContents(Sink& out, int64_t pageCount, int64_t k, const TPageSetup& page) {
    TTextBuffer content;
    PutContentText(content, page.geometry);
    out.Number(2 * pageCount + 3 + k);
    out.Text(" 0 obj\n<< /Length ");
    out.Number(static_cast<int64_t>(content.View().size()));
    out.Text(" >>\nstream\n");
    out.Text(content.View());
    out.Text(page.streamEol ? "\nendstream\nendobj\n" : "endstream\nendobj\n");
}

template <class Put>
int64_t ObjectLength(Put put, int64_t pageCount, int64_t k, const TPageSetup& page) {
    TLengthCounter counter;
    put(counter, pageCount, k, page);
    return counter.Length();
}

// The object number of the XMP metadata stream of a PDF/A document (the sRGB profile
// follows it): after the profiles and the information dictionary.
int64_t MetadataObject(int64_t pageCount, const TPlan& plan);

// Catalog and page tree root, objects 1 and 2; returns the page tree's offset. A PDF/A
// catalog names its metadata and its output intent too.
template <class Sink>
int64_t PutCatalogAndPageTree(Sink& out, int64_t pageCount, const TPlan& plan) {
    out.Text("1 0 obj\n<<\n/Type /Catalog\n/Pages 2 0 R\n"
             "/OpenAction [3 0 R /XYZ -32768 -32768 1 ]\n");
    if (plan.Options().PdfA) {
        const int64_t metadata = MetadataObject(pageCount, plan);
        out.Text("/Metadata ");
        out.Number(metadata);
        out.Text(" 0 R\n/OutputIntents [ << /Type /OutputIntent /S /GTS_PDFA1 "
                 "/OutputConditionIdentifier (");
        out.Text(SrgbName);
        out.Text(") /Info (");
        out.Text(SrgbName);
        out.Text(") /RegistryName (http://www.color.org) /DestOutputProfile ");
        out.Number(metadata + 1);
        out.Text(" 0 R >> ]\n");
    }
    out.Text(plan.Outline().Catalog);
    out.Text(">>\nendobj\n");
    const int64_t pageTree = out.Position();
    out.Text("2 0 obj\n<<\n/Type /Pages\n/Kids [ ");
    for (int64_t k = 0; k < pageCount; ++k) {
        out.Number(3 + k);
        out.Text(" 0 R ");
    }
    out.Text("]\n/Count ");
    out.Number(pageCount);
    out.Text("\n>>\nendobj\n");
    return pageTree;
}

// The /DecodeParms of Flate data with PNG predictors, for `colours` samples of `bits` a pixel.
template <class Sink> void PutPngPredictor(Sink& out, int colours, int bits, int32_t columns) {
    out.Text("/DecodeParms << /Predictor 15 /Colors ");
    out.Number(colours);
    out.Text(" /BitsPerComponent ");
    out.Number(bits);
    out.Text(" /Columns ");
    out.Number(columns);
    out.Text(" >>\n");
}

// The head of the image object of a picture other than a JPEG, up to its masks: Flate data,
// with PNG predictors when it has them; an indexed colour space with its lookup table in
// hexadecimal; a colour key (/Mask) or a soft mask (/SMask).
template <class Sink>
void PutPictureHead(Sink& out, const TPageSetup& page, const TPicture& picture) {
    out.Text("\n/BitsPerComponent ");
    out.Number(picture.Bits);
    out.Text("\n/Filter /FlateDecode\n");
    if (picture.Predictor) {
        PutPngPredictor(out, picture.Indexed ? 1 : picture.Colours, picture.Bits, picture.Width);
    }
    out.Text("/ColorSpace ");
    if (picture.Indexed) {
        out.Text("[/Indexed ");
    }
    if (page.profileObject != 0) {
        out.Text("[/ICCBased ");
        out.Number(page.profileObject);
        out.Text(" 0 R]");
    } else {
        out.Text(picture.Colours == 1 ? "/DeviceGray" : "/DeviceRGB");
    }
    if (picture.Indexed) {
        constexpr std::string_view Digits = "0123456789ABCDEF";
        out.Text(" ");
        out.Number(static_cast<int64_t>(picture.Palette.size() / 3) - 1);
        std::string table = " <";
        for (const char c : picture.Palette) {
            table += Digits[static_cast<uint8_t>(c) >> 4];
            table += Digits[static_cast<uint8_t>(c) & 0xF];
        }
        table += ">]";
        out.Text(table);
    }
    out.Text("\n");
    if (!picture.ColourKey.empty()) {
        out.Text("/Mask [");
        for (const uint16_t value : picture.ColourKey) {
            out.Text(" ");
            out.Number(value);
        }
        out.Text(" ]\n");
    }
    if (page.softMaskObject != 0) {
        out.Text("/SMask ");
        out.Number(page.softMaskObject);
        out.Text(" 0 R\n");
    }
}

// Image object's head, up to its colour space (and a CMYK picture's decode array).
template <class Sink>
void PutImageHead(Sink& out, int64_t pageCount, int64_t k, const TPageSetup& page) {
    const TFrame& frame = page.frame;
    if (page.picture != nullptr) {
        out.Number(pageCount + 3 + k);
        out.Text(" 0 obj\n<<\n/Type /XObject\n/Subtype /Image\n/Name /Im0\n/Width ");
        out.Number(frame.Width);
        out.Text("\n/Height ");
        out.Number(frame.Height);
        PutPictureHead(out, page, *page.picture);
        return;
    }
    out.Number(pageCount + 3 + k);
    out.Text(" 0 obj\n<<\n/Type /XObject\n/Subtype /Image\n/Name /Im0\n/Width ");
    out.Number(frame.Width);
    out.Text("\n/Height ");
    out.Number(frame.Height);
    out.Text("\n/BitsPerComponent 8\n/Filter [/DCTDecode]\n");
    if (page.profileObject != 0) {
        out.Text("/ColorSpace [/ICCBased ");
        out.Number(page.profileObject);
        out.Text(" 0 R]\n");
    } else {
        out.Text(frame.Components == 1   ? "/ColorSpace /DeviceGray\n"
                 : frame.Components == 4 ? "/ColorSpace /DeviceCMYK\n"
                                         : "/ColorSpace /DeviceRGB\n");
    }
    if (frame.Components == 4) {
        out.Text("/Decode[1 0 1 0 1 0 1 0]\n");
    }
}

// The image object's length line and the start of its stream, for `size` bytes.
template <class Sink> void PutStreamStart(Sink& out, int64_t size) {
    out.Text("/Length ");
    out.Number(size);
    out.Text(" >>\nstream\n");
}

constexpr std::string_view ObjectEnd = "endstream\nendobj\n";
// PDF/A: a line feed between a stream's data and "endstream" (not counted in its /Length).
constexpr std::string_view ArchivalObjectEnd = "\nendstream\nendobj\n";

template <class Sink>
void PutProfileHead(Sink& out, const TPlan::TProfile& profile, int64_t number) {
    out.Number(number);
    out.Text(" 0 obj\n<< /N ");
    out.Number(profile.components);
    if (profile.flate) {
        out.Text(" /Filter /FlateDecode");
    }
    out.Text(" /Length ");
    out.Number(profile.length);
    out.Text(" >>\nstream\n");
}

// The soft mask of a picture, object `number`: its alpha samples as a grey image.
template <class Sink>
void PutSoftMask(Sink& out, const TPicture& picture, int64_t number, bool streamEol) {
    out.Number(number);
    out.Text(" 0 obj\n<<\n/Type /XObject\n/Subtype /Image\n/Width ");
    out.Number(picture.Width);
    out.Text("\n/Height ");
    out.Number(picture.Height);
    out.Text("\n/BitsPerComponent ");
    out.Number(picture.SoftMaskBits);
    out.Text("\n/ColorSpace /DeviceGray\n/Filter /FlateDecode\n");
    PutPngPredictor(out, 1, picture.SoftMaskBits, picture.Width);
    out.Text("/Length ");
    out.Number(static_cast<int64_t>(picture.SoftMask.size()));
    out.Text(" >>\nstream\n");
    out.Data(picture.SoftMask);
    out.Text(streamEol ? ArchivalObjectEnd : ObjectEnd);
}

// PDF/A: the XMP metadata stream and the sRGB profile of the output intent, objects
// `number` and `number` + 1; `offsets` (when given) takes where each starts.
template <class Sink>
void PutArchivalObjects(Sink& out, const TPlan& plan, int64_t number,
                        std::vector<int64_t>* offsets) {
    if (offsets != nullptr) {
        offsets->push_back(out.Position());
    }
    out.Number(number);
    out.Text(" 0 obj\n<< /Type /Metadata /Subtype /XML /Length ");
    out.Number(static_cast<int64_t>(plan.Xmp().size()));
    out.Text(" >>\nstream\n");
    out.Text(plan.Xmp());
    out.Text(ArchivalObjectEnd);
    if (offsets != nullptr) {
        offsets->push_back(out.Position());
    }
    out.Number(number + 1);
    out.Text(" 0 obj\n<< /N 3 /Length ");
    out.Number(static_cast<int64_t>(SrgbProfile().size()));
    out.Text(" >>\nstream\n");
    out.Text(SrgbProfile());
    out.Text(ArchivalObjectEnd);
}

// Where the objects stand: the image objects' offsets depend on the file sizes and are kept
// as lengths; page and content objects are measured again from their text.
struct TOffsets {
    int64_t pageTree = 0;
    int64_t firstPage = 0;
    int64_t firstImage = 0;
    int64_t firstContents = 0;
    std::vector<int64_t> extras; // profiles, information, archival objects, outline
    int64_t xref = 0;
};

// Cross-reference table and trailer (the sink writes 10-digit offsets: XrefEntry).
template <class Sink>
void PutXrefAndTrailer(Sink& out, const TCheckedList& checked, const TPlan& plan,
                       const TImageTable& images, const TOffsets& offsets) {
    const auto pageCount = static_cast<int64_t>(checked.Count());
    const int64_t size = FirstExtraObject(pageCount) + static_cast<int64_t>(offsets.extras.size());
    out.Text("xref\n0 ");
    out.Number(size);
    out.Text("\n0000000000 65535 f \n");
    out.XrefEntry(static_cast<int64_t>(plan.Header().size())); // the catalog follows it
    out.XrefEntry(offsets.pageTree);
    int64_t offset = offsets.firstPage;
    for (int64_t k = 0; k < pageCount; ++k) {
        out.XrefEntry(offset);
        offset += ObjectLength([](auto& sink, int64_t n, int64_t i,
                                  const TPageSetup& page) { PutPage(sink, n, i, page); },
                               pageCount, k, PageSetup(checked, plan, k));
    }
    images.ForEachOffset(offsets.firstImage, [&out](int64_t offset) { out.XrefEntry(offset); });
    offset = offsets.firstContents;
    for (int64_t k = 0; k < pageCount; ++k) {
        out.XrefEntry(offset);
        offset += ObjectLength([](auto& sink, int64_t n, int64_t i,
                                  const TPageSetup& page) { PutContents(sink, n, i, page); },
                               pageCount, k, PageSetup(checked, plan, k));
    }
    for (int64_t extra : offsets.extras) {
        out.XrefEntry(extra);
    }
    out.Text("trailer\n<<\n/Size ");
    out.Number(size);
    out.Text("\n/Root 1 0 R\n");
    if (!plan.Info().empty()) {
        out.Text("/Info ");
        out.Number(FirstExtraObject(pageCount) + static_cast<int64_t>(plan.Profiles().size()) +
                   static_cast<int64_t>(plan.SoftMaskEntries().size()));
        out.Text(" 0 R\n");
    }
    if (!plan.Id().empty()) {
        out.Text("/ID [");
        out.Text(plan.Id());
        out.Text(plan.Id());
        out.Text("]\n");
    }
    out.Text(">>\nstartxref\n");
    out.Number(offsets.xref);
    out.Text("\n%%EOF");
}
