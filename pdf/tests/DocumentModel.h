// DocumentModel.h - the document the writer must produce, built from the layout alone and
// independently of the writer: the text of every object and where each image's bytes,
// each object and the cross-reference table stand. No test framework inside, so the core
// tests, the large-document test and the fuzzers share it.
//
// Page k of N is object 3 + k, its image N + 3 + k, its content stream 2N + 3 + k.
#pragma once

#include "jpeg2pdf.h"

#include <cstdint>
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

// The layout for images with these frames and file sizes.
inline TLayout Layout(const std::vector<TJpegFrameInfo>& frames,
                      const std::vector<int64_t>& sizes) {
    const size_t n = frames.size();
    TLayout doc;
    doc.Text("%PDF-1.2\n");
    doc.Object(1, "<<\n/Type /Catalog\n/Pages 2 0 R\n/OpenAction [3 0 R /XYZ -32768 -32768 1 ]\n"
                  ">>\nendobj\n");
    std::string kids;
    for (size_t k = 0; k < n; ++k) {
        kids += std::to_string(3 + k) + " 0 R ";
    }
    doc.Object(2, "<<\n/Type /Pages\n/Kids [ " + kids + "]\n/Count " + std::to_string(n) +
                      "\n>>\nendobj\n");
    const auto size = [&](size_t k) {
        return std::to_string(frames[k].Width) + " " + std::to_string(frames[k].Height);
    };
    for (size_t k = 0; k < n; ++k) {
        doc.Object(3 + k, "<<\n/Type /Page\n/Parent 2 0 R\n/Resources\n<<\n/XObject << /Im0 " +
                              std::to_string(n + 3 + k) +
                              " 0 R >>\n/ProcSet [ /PDF /ImageC ]\n>>\n/MediaBox [ 0 0 " + size(k) +
                              " ]\n/Contents " + std::to_string(2 * n + 3 + k) +
                              " 0 R\n>>\nendobj\n");
    }
    for (size_t k = 0; k < n; ++k) {
        doc.Object(n + 3 + k,
                   "<<\n/Type /XObject\n/Subtype /Image\n/Name /Im0\n/Width " +
                       std::to_string(frames[k].Width) + "\n/Height " +
                       std::to_string(frames[k].Height) +
                       "\n/BitsPerComponent 8\n/Filter [/DCTDecode]\n" +
                       (frames[k].IsCmyk ? "/ColorSpace /DeviceCMYK\n/Decode[1 0 1 0 1 0 1 0]\n"
                                         : "/ColorSpace /DeviceRGB\n"));
        doc.lengthLines.push_back(doc.size);
        doc.Text("/Length " + std::to_string(sizes[k]) + " >>\nstream\n");
        doc.streams.push_back(doc.size);
        doc.size += sizes[k];
        doc.Text("endstream\nendobj\n");
    }
    for (size_t k = 0; k < n; ++k) {
        const std::string content = "q\n" + std::to_string(frames[k].Width) + " 0 0 " +
                                    std::to_string(frames[k].Height) + " 0 0 cm\n/Im0 Do\nQ\n";
        doc.Object(2 * n + 3 + k, "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" +
                                      content + "endstream\nendobj\n");
    }
    doc.xref = doc.size;
    std::string xref = "xref\n0 " + std::to_string(3 * n + 3) + "\n0000000000 65535 f \n";
    for (int64_t offset : doc.objects) {
        xref += Decimal10(offset) + " 00000 n \n";
    }
    doc.Text(xref + "trailer\n<<\n/Size " + std::to_string(3 * n + 3) +
             "\n/Root 1 0 R\n>>\nstartxref\n" + std::to_string(doc.xref) + "\n%%EOF");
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
