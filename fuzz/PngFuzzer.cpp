// PngFuzzer.cpp - libFuzzer target for the PNG module: each input, behind the PNG signature,
// is written to a file and converted. The run must be written or refuse the entry with a
// PNG's reason, close every file it opened, and a written document must have a sound
// cross-reference table and carry, as a copied picture's stream, exactly the file's IDAT data
// (joined here by a walk of its own) or else a stream made in memory.
#include "Conversion.h"
#include "FuzzDirectory.h"
#include "FuzzSupport.h"

#include <fstream>
#include <iterator>

using namespace fuzzsupport;

namespace {

TScratchDirectory& Scratch() {
    static TScratchDirectory scratch;
    return scratch;
}

// The joined data of the IDAT chunks, walking lengths and types only:
//   length(4, big-endian) type(4) data(length) crc(4), from offset 8.
std::string JoinedIdat(const std::string& file) {
    std::string data;
    size_t at = 8;
    while (at + 12 <= file.size()) {
        const auto* b = reinterpret_cast<const uint8_t*>(file.data() + at);
        const uint64_t length = uint64_t{b[0]} << 24 | uint64_t{b[1]} << 16 | b[2] << 8 | b[3];
        if (at + 12 + length > file.size()) {
            break;
        }
        if (file.compare(at + 4, 4, "IDAT") == 0) {
            data.append(file, at + 8, length);
        }
        if (file.compare(at + 4, 4, "IEND") == 0) {
            break;
        }
        at += 12 + length;
    }
    return data;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = Scratch().Path("picture.png");
    static const std::string output = Scratch().Path("out.pdf");
    std::string file("\x89PNG\r\n\x1a\n", 8);
    file.append(reinterpret_cast<const char*>(data), size);
    PutFile(path, std::span(reinterpret_cast<const uint8_t*>(file.data()), file.size()));
    std::remove(output.c_str());

    TFaultySystem calls;
    TFileLayer files(calls);
    TPdfOptions options;
    options.AnyFormat = true;
    const std::vector<std::string> list{path};
    const TConversionOutcome outcome =
        ConvertOn(files, TSpanImageList(list), TDestination::File(output), options, nullptr);

    Check(calls.OpenDescriptors() == 0, "the conversion left a file open");
    if (!outcome.Written()) {
        Check(outcome.Status == TConversionStatus::EntryRejected &&
                  (outcome.Reason == TConversionReason::BadPicture ||
                   outcome.Reason == TConversionReason::PictureTooLarge),
              "a PNG refused without a PNG's reason", Describe(outcome));
        return 0;
    }
    const std::string doc = ReadAll(output);
    const std::string xref = CheckCrossReferences(doc);
    Check(xref.empty(), "cross-reference table", xref);
    const size_t head = doc.find("/Subtype /Image\n/Name /Im0");
    const size_t stream = doc.find(">>\nstream\n", head);
    const size_t length = doc.rfind("/Length ", stream);
    Check(head != std::string::npos && stream != std::string::npos && length != std::string::npos &&
              length > head,
          "no image object");
    const auto bytes = std::strtoull(doc.c_str() + length + 8, nullptr, 10);
    const std::string copied = doc.substr(stream + 10, bytes);
    const std::string idat = JoinedIdat(file);
    const bool made = doc.find("/Filter /FlateDecode\n", head) < stream && copied != idat;
    Check(copied == idat || made, "the stream is neither the IDAT data nor a made stream");
    return 0;
}
