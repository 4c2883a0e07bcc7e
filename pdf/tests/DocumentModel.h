// DocumentModel.h - the document the writer must produce, built from the layout alone and
// independently of the writer: the text of every object and where each image's bytes,
// each object and the cross-reference table stand. No test framework inside, so the core
// tests, the large-document test and the fuzzers share it.
//
// Page k of N is object 3 + k, its image N + 3 + k, its content stream 2N + 3 + k.
#pragma once

#include "jpeg2pdf.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace documentmodel {

struct TLayout {
    std::vector<std::pair<int64_t, std::string>> texts; // offset, text; in order
    std::vector<int64_t> objects;                       // offset of objects 1, 2, ...
    std::vector<int64_t> lengthLines;                   // offset of each image's "/Length" line
    std::vector<int64_t> streams;                       // offset of each image's bytes
    int64_t xref = 0;
    int64_t size = 0; // of the whole document

    void Text(const std::string& text) {
        texts.emplace_back(size, text);
        size += static_cast<int64_t>(text.size());
    }
    void Object(size_t number, const std::string& text) {
        objects.push_back(size);
        Text(std::to_string(number) + " 0 obj\n" + text);
    }

    // The whole document, given the bytes of each image (as long as laid out).
    std::string Assemble(const std::vector<std::string>& images) const {
        std::string doc;
        doc.reserve(static_cast<size_t>(size));
        size_t image = 0;
        for (const auto& [offset, text] : texts) {
            // An image stands where its stream starts, before the text that follows it.
            if (image < images.size() && streams[image] == static_cast<int64_t>(doc.size()) &&
                streams[image] <= offset) {
                doc += images[image++];
            }
            doc += text;
        }
        return doc;
    }
};

inline std::string Decimal10(int64_t value) {
    std::string digits = std::to_string(value);
    return std::string(digits.size() < 10 ? 10 - digits.size() : 0, '0') + digits;
}

// numerator / denominator in decimal, rounded to at most four decimals, no trailing zeros.
inline std::string Quotient(int64_t numerator, int64_t denominator) {
    const int64_t tenThousandths = (numerator * 20000 / denominator + 1) / 2;
    std::string text = std::to_string(tenThousandths / 10000);
    int64_t fraction = tenThousandths % 10000;
    if (fraction != 0) {
        std::string digits = std::to_string(fraction);
        digits = std::string(4 - digits.size(), '0') + digits;
        while (digits.back() == '0') {
            digits.pop_back();
        }
        text += "." + digits;
    }
    return text;
}

// What a page looks like when an option changed it; an empty text takes the plain form.
struct TPageText {
    std::string mediaBox;         // "W H" inside "/MediaBox [ 0 0 ... ]"
    std::string pageLines;        // lines after /MediaBox ("/Rotate 90\n")
    std::string content;          // the whole content stream
    std::string colourSpace = ""; // the lines from /ColorSpace up to /Length
    std::string procSet = "/ImageC";
};

// What a PDF/A document adds: the header with its binary comment, the catalog's metadata
// and sRGB output intent, a line feed before every "endstream", the XMP stream and the
// output profile after the information dictionary, and the trailer's /ID.
struct TArchive {
    std::string xmp;
    std::string profile; // the output intent's sRGB profile
    std::string id;      // "<32 hex digits>", both halves
};

// Objects after the content streams: profiles (each "<< /N n /Length L >>" and its bytes),
// then an information dictionary's text between "<<\n" and ">>".
struct TExtras {
    std::vector<std::pair<int, std::string>> profiles; // components, bytes
    std::string info;
    std::string header = "%PDF-1.2\n";
    std::optional<TArchive> archive{};
};

// The plain page for a frame: one pixel per unit; a side above 14,400 units gives the
// smallest whole user unit that brings both within it.
inline TPageText PlainPage(const TJpegFrameInfo& frame) {
    const int64_t largest = std::max(frame.Width, frame.Height);
    const int64_t unit = largest > 14400 ? (largest + 14399) / 14400 : 1;
    const std::string w = Quotient(frame.Width, unit);
    const std::string h = Quotient(frame.Height, unit);
    TPageText page;
    page.mediaBox = w + " " + h;
    page.pageLines = unit > 1 ? "/UserUnit " + std::to_string(unit) + "\n" : "";
    page.content = "q\n" + w + " 0 0 " + h + " 0 0 cm\n/Im0 Do\nQ\n";
    page.colourSpace = frame.IsCmyk ? "/ColorSpace /DeviceCMYK\n/Decode[1 0 1 0 1 0 1 0]\n"
                                    : "/ColorSpace /DeviceRGB\n";
    return page;
}

// The layout for images with these frames and file sizes; `pages` (when given) replaces the
// plain text of each page.
inline TLayout Layout(const std::vector<TJpegFrameInfo>& frames, const std::vector<int64_t>& sizes,
                      std::vector<TPageText> pages = {}, const TExtras& extras = {}) {
    const size_t n = frames.size();
    bool userUnit = false;
    if (pages.empty()) {
        for (const TJpegFrameInfo& frame : frames) {
            pages.push_back(PlainPage(frame));
            userUnit = userUnit || !pages.back().pageLines.empty();
        }
    }
    TLayout doc;
    const bool archive = extras.archive.has_value();
    const std::string endstream = archive ? "\nendstream\n" : "endstream\n";
    const size_t infoNumber = 3 * n + 3 + extras.profiles.size();
    doc.Text(archive ? "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n" : userUnit ? "%PDF-1.6\n" : extras.header);
    std::string intent;
    if (archive) {
        intent = "/Metadata " + std::to_string(infoNumber + 1) +
                 " 0 R\n/OutputIntents [ << /Type /OutputIntent /S /GTS_PDFA1 "
                 "/OutputConditionIdentifier (sRGB IEC61966-2.1) /Info (sRGB IEC61966-2.1) "
                 "/RegistryName (http://www.color.org) /DestOutputProfile " +
                 std::to_string(infoNumber + 2) + " 0 R >> ]\n";
    }
    doc.Object(1, "<<\n/Type /Catalog\n/Pages 2 0 R\n/OpenAction [3 0 R /XYZ -32768 -32768 1 ]\n" +
                      intent + ">>\nendobj\n");
    std::string kids;
    for (size_t k = 0; k < n; ++k) {
        kids += std::to_string(3 + k) + " 0 R ";
    }
    doc.Object(2, "<<\n/Type /Pages\n/Kids [ " + kids + "]\n/Count " + std::to_string(n) +
                      "\n>>\nendobj\n");
    for (size_t k = 0; k < n; ++k) {
        doc.Object(3 + k, "<<\n/Type /Page\n/Parent 2 0 R\n/Resources\n<<\n/XObject << /Im0 " +
                              std::to_string(n + 3 + k) + " 0 R >>\n/ProcSet [ /PDF " +
                              pages[k].procSet + " ]\n>>\n/MediaBox [ 0 0 " + pages[k].mediaBox +
                              " ]\n" + pages[k].pageLines + "/Contents " +
                              std::to_string(2 * n + 3 + k) + " 0 R\n>>\nendobj\n");
    }
    for (size_t k = 0; k < n; ++k) {
        doc.Object(n + 3 + k, "<<\n/Type /XObject\n/Subtype /Image\n/Name /Im0\n/Width " +
                                  std::to_string(frames[k].Width) + "\n/Height " +
                                  std::to_string(frames[k].Height) +
                                  "\n/BitsPerComponent 8\n/Filter [/DCTDecode]\n" +
                                  pages[k].colourSpace);
        doc.lengthLines.push_back(doc.size);
        doc.Text("/Length " + std::to_string(sizes[k]) + " >>\nstream\n");
        doc.streams.push_back(doc.size);
        doc.size += sizes[k];
        doc.Text(endstream + "endobj\n");
    }
    for (size_t k = 0; k < n; ++k) {
        const std::string& content = pages[k].content;
        doc.Object(2 * n + 3 + k, "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" +
                                      content + endstream + "endobj\n");
    }
    size_t number = 3 * n + 3;
    for (const auto& [components, bytes] : extras.profiles) {
        doc.Object(number++, "<< /N " + std::to_string(components) + " /Length " +
                                 std::to_string(bytes.size()) + " >>\nstream\n" + bytes +
                                 endstream + "endobj\n");
    }
    const bool info = !extras.info.empty();
    if (info) {
        doc.Object(number++, "<<\n" + extras.info + ">>\nendobj\n");
    }
    if (archive) {
        const TArchive& a = *extras.archive;
        doc.Object(number++, "<< /Type /Metadata /Subtype /XML /Length " +
                                 std::to_string(a.xmp.size()) + " >>\nstream\n" + a.xmp +
                                 endstream + "endobj\n");
        doc.Object(number++, "<< /N 3 /Length " + std::to_string(a.profile.size()) +
                                 " >>\nstream\n" + a.profile + endstream + "endobj\n");
    }
    doc.xref = doc.size;
    std::string xref = "xref\n0 " + std::to_string(number) + "\n0000000000 65535 f \n";
    for (int64_t offset : doc.objects) {
        xref += Decimal10(offset) + " 00000 n \n";
    }
    doc.Text(xref + "trailer\n<<\n/Size " + std::to_string(number) + "\n/Root 1 0 R\n" +
             (info ? "/Info " + std::to_string(infoNumber) + " 0 R\n" : "") +
             (archive ? "/ID [" + extras.archive->id + extras.archive->id + "]\n" : "") +
             ">>\nstartxref\n" + std::to_string(doc.xref) + "\n%%EOF");
    return doc;
}

// The complete document for images with these frames and bytes.
inline std::string Document(const std::vector<TJpegFrameInfo>& frames,
                            const std::vector<std::string>& images) {
    std::vector<int64_t> sizes;
    for (const std::string& bytes : images) {
        sizes.push_back(static_cast<int64_t>(bytes.size()));
    }
    return Layout(frames, sizes).Assemble(images);
}

} // namespace documentmodel
