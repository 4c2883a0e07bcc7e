// PdfA.cpp - the parts of an archival (PDF/A-2b) document beyond its pages.
#include "PdfA.h"

#include <array>
#include <cmath>
#include <ctime>
#include <vector>

namespace {

using TVector = std::array<double, 3>;
using TMatrix3 = std::array<TVector, 3>; // rows

// Treats `v` as a column on the right of `m`, which is why the colour matrices below keep one
// colorant per column.
TVector Multiply(const TMatrix3& m, const TVector& v) {
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2],
            m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// The product applies `b` first and `a` second, so swapping the arguments changes the result. The
// zeroed start matters because the loop adds into each cell.
TMatrix3 Multiply(const TMatrix3& a, const TMatrix3& b) {
    TMatrix3 product{};
    for (size_t i = 0; i < 3; ++i) {
        for (size_t j = 0; j < 3; ++j) {
            for (size_t k = 0; k < 3; ++k) {
                product[i][j] += a[i][k] * b[k][j];
            }
        }
    }
    return product;
}

// The adjugate divided by the determinant. `m` must have a determinant other than zero, as both
// matrices inverted in SrgbColorants do.
TMatrix3 Inverse(const TMatrix3& m) {
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    TMatrix3 inverse;
    inverse[0] = {(m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det,
                  (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det,
                  (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det};
    inverse[1] = {(m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det,
                  (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det,
                  (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det};
    inverse[2] = {(m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det,
                  (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det,
                  (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det};
    return inverse;
}

// XYZ of a chromaticity x, y with Y = 1.
TVector FromChromaticity(double x, double y) {
    // `y` must not be zero. For D65, 0.3127 and 0.3290 give about 0.9505, 1, 1.0891.
    return {x / y, 1.0, (1.0 - x - y) / y};
}

// The profile connection space's illuminant, D50, as ICC gives it.
constexpr TVector D50 = {0.9642, 1.0, 0.8249};

// The sRGB colorants (columns: red, green, blue) adapted to D50.
TMatrix3 SrgbColorants() {
    // IEC 61966-2-1: primaries and white point D65 as chromaticities.
    const TVector red = FromChromaticity(0.64, 0.33);
    const TVector green = FromChromaticity(0.30, 0.60);
    const TVector blue = FromChromaticity(0.15, 0.06);
    const TVector d65 = FromChromaticity(0.3127, 0.3290);
    const TMatrix3 primaries = {
        {{red[0], green[0], blue[0]}, {red[1], green[1], blue[1]}, {red[2], green[2], blue[2]}}};
    // How much of each primary it takes for red, green and blue at full strength to add up to the
    // D65 white.
    const TVector scale = Multiply(Inverse(primaries), d65);
    TMatrix3 rgbToXyz{};
    for (size_t i = 0; i < 3; ++i) {
        for (size_t j = 0; j < 3; ++j) {
            // Scales by column, so each row of `rgbToXyz` adds up to the matching component of
            // `d65`. The middle row is then the luminance share of red, green and blue, about
            // 0.2126, 0.7152 and 0.0722.
            rgbToXyz[i][j] = primaries[i][j] * scale[j];
        }
    }
    // Bradford: to cone responses, scaled from the D65 white to the D50 white, and back.
    constexpr TMatrix3 Bradford = {
        {{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}}};
    const TVector source = Multiply(Bradford, d65);
    const TVector target = Multiply(Bradford, D50);
    TMatrix3 gain{};
    for (size_t i = 0; i < 3; ++i) {
        // Only the diagonal is set: each cone response gets its own factor, with no mixing between
        // them.
        gain[i][i] = target[i] / source[i];
    }
    // Read from right to left: into cone responses, the gain, and back to XYZ. The order can't be
    // changed, as these matrices don't commute.
    const TMatrix3 adapt = Multiply(Inverse(Bradford), Multiply(gain, Bradford));
    // Adaptation comes after the RGB to XYZ step, so RGB 1, 1, 1 now lands on D50, the white the
    // profile declares.
    return Multiply(adapt, rgbToXyz);
}

// Appends ICC values to a byte string, most significant byte first whatever the machine's own byte
// order. MakeSrgbProfile uses one for the tag data and another for the finished profile.
class TProfileBytes {
  public:
    // Keeps the low eight bits, so U16 can pass its value on unmasked.
    void U8(uint32_t v) { bytes.push_back(static_cast<char>(v & 0xFF)); }
    void U16(uint32_t v) {
        U8(v >> 8);
        U8(v);
    }
    void U32(uint32_t v) {
        U16(v >> 16);
        U16(v & 0xFFFF);
    }
    // `four` must have four characters, padded with spaces like "XYZ ", because a shorter one
    // would shift every field after it.
    void Signature(std::string_view four) { bytes.append(four.substr(0, 4)); }
    // s15Fixed16Number
    void Fixed(double v) {
        // Sixteen bits of fraction: 0.9642 * 65536 rounds to 63190, written as 0000F6D6. The step
        // through int32_t gives negative values their two's complement form.
        U32(static_cast<uint32_t>(static_cast<int32_t>(std::lround(v * 65536))));
    }
    void Xyz(const TVector& v) {
        Fixed(v[0]);
        Fixed(v[1]);
        Fixed(v[2]);
    }
    void Zeros(size_t count) { bytes.append(count, '\0'); }
    // The outer remainder makes an aligned size add nothing: 119 bytes get one zero, 120 get none.
    void Align() { Zeros((4 - bytes.size() % 4) % 4); }
    void PutU32At(size_t at, uint32_t v) {
        for (size_t i = 0; i < 4; ++i) {
            bytes[at + i] = static_cast<char>(v >> (24 - 8 * i) & 0xFF);
        }
    }
    size_t Size() const { return bytes.size(); }
    std::string bytes;
};

// Builds the tag data before the header, because the header's total size and the tag table's
// offsets and sizes are known only once the data is laid out. The two are joined at the end.
std::string MakeSrgbProfile() {
    constexpr size_t CurveSamples = 1024;
    constexpr std::string_view Description = "sRGB IEC61966-2.1 (Pagelark)";
    constexpr std::string_view Copyright = "No copyright, use freely";
    const TMatrix3 colorants = SrgbColorants();

    // Tag data, each starting on a 4-byte boundary; the tone curve is shared by all three.
    struct TTag {
        std::string_view signature;
        size_t offset = 0;
        size_t size = 0;
    };
    std::array<TTag, 9> tags = {
        {{"desc"}, {"cprt"}, {"wtpt"}, {"rXYZ"}, {"gXYZ"}, {"bXYZ"}, {"rTRC"}, {"gTRC"}, {"bTRC"}}};
    TProfileBytes data;
    // Header, tag count and nine table entries of 12 bytes: 240. Tag offsets count from the start
    // of the profile, so exactly this many bytes must come before the data.
    const size_t dataStart = 128 + 4 + 12 * tags.size();
    const auto begin = [&](TTag& tag) { tag.offset = dataStart + data.Size(); };
    const auto end = [&](TTag& tag) {
        // The size is taken before the padding, so it covers the tag's own bytes alone. The
        // description is 119 bytes at offset 240, and the next tag starts at 360.
        tag.size = dataStart + data.Size() - tag.offset;
        data.Align();
    };
    // textDescriptionType: the ASCII text with its NUL; no Unicode or ScriptCode text.
    begin(tags[0]);
    data.Signature("desc");
    data.U32(0);
    // The count includes the closing NUL: 28 characters give 29.
    data.U32(static_cast<uint32_t>(Description.size() + 1));
    data.bytes.append(Description);
    data.U8(0);
    data.U32(0);
    data.U32(0);
    data.U16(0);
    data.U8(0);
    // The ScriptCode text has a fixed field of 67 bytes that must be present even when unused;
    // without it the tag would be too short for its type.
    data.Zeros(67);
    end(tags[0]);
    // textType
    begin(tags[1]);
    data.Signature("text");
    data.U32(0);
    data.bytes.append(Copyright);
    data.U8(0);
    end(tags[1]);
    // The media white point: the connection space's D50, as for a display adapted to it.
    begin(tags[2]);
    data.Signature("XYZ ");
    data.U32(0);
    data.Xyz(D50);
    end(tags[2]);
    for (size_t c = 0; c < 3; ++c) {
        begin(tags[3 + c]);
        data.Signature("XYZ ");
        data.U32(0);
        // Column `c` of the matrix is one colorant, so tags 3, 4 and 5 receive red, green and blue
        // in the table's order.
        data.Xyz({colorants[0][c], colorants[1][c], colorants[2][c]});
        end(tags[3 + c]);
    }
    // The sRGB curve: linear below 0.04045, else ((v + 0.055) / 1.055) ^ 2.4.
    begin(tags[6]);
    data.Signature("curv");
    data.U32(0);
    data.U32(CurveSamples);
    for (size_t i = 0; i < CurveSamples; ++i) {
        // Dividing by 1023 rather than 1024 puts the last sample at exactly 1, stored as 65535.
        // Sample 41 (0.0401) is the last on the linear part and is stored as 203.
        const double v = static_cast<double>(i) / (CurveSamples - 1);
        const double linear = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        data.U16(static_cast<uint32_t>(std::lround(linear * 65535)));
    }
    end(tags[6]);
    // The green and blue entries point at the red curve's bytes. This has to follow end(tags[6]),
    // which settles the size they copy.
    tags[7].offset = tags[8].offset = tags[6].offset;
    tags[7].size = tags[8].size = tags[6].size;

    TProfileBytes profile;
    // Header: size, CMM, version 2.1, display class, RGB data to XYZ, date, "acsp",
    // platform, flags, maker, model, attributes, perceptual intent, the D50 illuminant,
    // creator, and zeros to 128 bytes (a version 2 profile has no ID).
    profile.U32(static_cast<uint32_t>(dataStart + data.Size()));
    profile.U32(0);
    profile.U32(0x02100000);
    profile.Signature("mntr");
    profile.Signature("RGB ");
    profile.Signature("XYZ ");
    // A constant date instead of the clock keeps the profile's bytes the same from run to run.
    for (uint32_t field : {2026u, 1u, 1u, 0u, 0u, 0u}) {
        profile.U16(field);
    }
    profile.Signature("acsp");
    profile.Zeros(4 + 4 + 4 + 4 + 8);
    profile.U32(0);
    profile.Xyz(D50);
    // The illuminant ends at byte 80, and these 48 zeros bring the header to the 128 bytes that
    // `dataStart` assumes.
    profile.Zeros(4 + 16 + 28);
    profile.U32(static_cast<uint32_t>(tags.size()));
    for (const TTag& tag : tags) {
        profile.Signature(tag.signature);
        profile.U32(static_cast<uint32_t>(tag.offset));
        profile.U32(static_cast<uint32_t>(tag.size));
    }
    // The data follows the table directly, at byte 240, where the recorded offsets expect it.
    profile.bytes += data.bytes;
    return profile.bytes;
}

// Picks the shortest form for `code`, which must be a valid character: there is no check here, and
// ArchivableText passes what NextCharacter has already vetted. U+20AC takes the three-byte branch
// and becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// `text` (valid UTF-8, as ArchivableText gives it) as XML character data.
std::string XmlEscaped(std::string_view text) {
    // Works byte by byte, which is fine for UTF-8: the bytes of a multi-byte character are all
    // 0x80 or above and match no case. A single pass also keeps the "&" of an inserted entity from
    // being escaped again.
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\t':
            escaped += "&#9;";
            break;
        case '\n':
            escaped += "&#10;";
            break;
        // An XML parser turns a literal carriage return into a line feed, so it has to go in as a
        // reference.
        case '\r':
            escaped += "&#13;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// FNV-1a, 64 bits, from `basis`.
uint64_t Fnv1a(std::string_view bytes, uint64_t basis) {
    uint64_t hash = basis;
    for (char c : bytes) {
        // The cast stops a signed char from extending its sign into the upper bits, which would
        // make the hash depend on the platform. The multiplication wraps modulo 2^64, as FNV
        // expects.
        hash ^= static_cast<uint8_t>(c);
        hash *= 0x100000001B3ull;
    }
    return hash;
}

} // namespace

// `i` must be less than the text's size. It moves forward by at least one byte whatever the input,
// so a loop that calls this until the end will finish.
uint32_t NextCharacter(std::string_view text, size_t& i) {
    const auto lead = static_cast<uint8_t>(text[i]);
    // The lead byte's top bits give the length: 110 is two, 1110 three, 11110 four. A stray
    // continuation byte (80 to BF) or F8 and above gives 0, meaning invalid.
    const size_t length = lead < 0x80       ? 1
                          : lead >> 5 == 6  ? 2
                          : lead >> 4 == 14 ? 3
                          : lead >> 3 == 30 ? 4
                                            : 0;
    // The mask strips the length bits: 1F for two bytes, 0F for three, 07 for four.
    uint32_t code = length == 1 ? lead : length == 0 ? 0 : lead & (0x7F >> length);
    // Tested before the loop reads on, so a sequence cut off by the end of the text is refused
    // without reading past it.
    bool valid = length != 0 && i + length <= text.size();
    for (size_t j = 1; valid && j < length; ++j) {
        const auto next = static_cast<uint8_t>(text[i + j]);
        valid = next >> 6 == 2;
        code = code << 6 | (next & 0x3F);
    }
    // The shortest form only: an overlong sequence (C0 80 for U+0000, E0 81 81 for "A")
    // would let a character through in a disguise that no check on the text sees.
    constexpr uint32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
    // `Least` is indexed by length. ED A0 80 decodes to D800, a surrogate, and is refused; its
    // three bytes then come out as three U+FFFD, since A0 and 80 start nothing.
    if (valid && (code < Least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))) {
        valid = false;
    }
    if (!valid) {
        // Skipping one byte, not the claimed length, keeps a good character that follows: C3 41
        // gives U+FFFD and then "A".
        ++i;
        return 0xFFFD;
    }
    i += length;
    return code;
}

const std::string& SrgbProfile() {
    // Built on the first call and kept for the life of the program, so the reference stays valid
    // and later calls cost nothing. C++ makes this initialisation safe across threads.
    static const std::string profile = MakeSrgbProfile();
    return profile;
}

std::string ArchivableText(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        // This call moves `i`, which is why the loop header has no increment.
        uint32_t code = NextCharacter(text, i);
        if ((code < 0x20 && code != '\t' && code != '\n' && code != '\r') || code == 0xFFFE ||
            code == 0xFFFF) {
            code = 0xFFFD;
        }
        AppendUtf8(out, code);
    }
    return out;
}

// Leaves `pdf` and `xmp` untouched when it returns false. The date's digits are copied as they are
// into both forms; the offset is added beside them and nothing is converted to UTC.
bool ZonedDates(std::string_view pdfDate, std::string& pdf, std::string& xmp,
                std::string_view offset) {
    // "D:YYYYMMDDHHmmSS"
    if (pdfDate.size() != 16 || !pdfDate.starts_with("D:")) {
        return false;
    }
    std::string hours;
    std::string mins;
    char sign = '+';
    if (offset.size() == 6) {
        // "+HH:MM" as recorded (the caller has checked its form).
        sign = offset[0];
        hours = offset.substr(1, 2);
        mins = offset.substr(4, 2);
    } else {
        const auto field = [&](size_t at, size_t count) {
            int value = 0;
            for (size_t i = at; i < at + count; ++i) {
                value = value * 10 + (pdfDate[i] - '0');
            }
            return value;
        };
        std::tm local{};
        local.tm_year = field(2, 4) - 1900;
        local.tm_mon = field(6, 2) - 1;
        local.tm_mday = field(8, 2);
        local.tm_hour = field(10, 2);
        local.tm_min = field(12, 2);
        local.tm_sec = field(14, 2);
        // Lets mktime decide whether summer time applied on that date; a fixed 0 or 1 could put
        // the offset an hour out.
        local.tm_isdst = -1;
        std::tm copy = local;
        const std::time_t when = std::mktime(&copy);
        std::tm zoned{};
        long east = 0; // seconds east of UTC
        // When the time can't be converted, `east` stays 0 and the offset is written as +00:00.
        if (when != static_cast<std::time_t>(-1) && ::localtime_r(&when, &zoned) != nullptr) {
            east = zoned.tm_gmtoff;
        }
        sign = east < 0 ? '-' : '+';
        // The sign is held apart and the rest worked out from the absolute value, so no remainder
        // is negative: -12600 seconds become 210 minutes, then "-", "03" and "30".
        const long minutes = std::labs(east) / 60;
        const auto two = [](long v) {
            return std::string{static_cast<char>('0' + v / 10 % 10),
                               static_cast<char>('0' + v % 10)};
        };
        hours = two(minutes / 60);
        mins = two(minutes % 60);
    }
    const std::string_view d = pdfDate.substr(2);
    pdf = std::string(pdfDate) + sign + hours + "'" + mins + "'";
    xmp = std::string(d.substr(0, 4)) + "-" + std::string(d.substr(4, 2)) + "-" +
          std::string(d.substr(6, 2)) + "T" + std::string(d.substr(8, 2)) + ":" +
          std::string(d.substr(10, 2)) + ":" + std::string(d.substr(12, 2)) + sign + hours + ":" +
          mins;
    return true;
}

// Wraps the texts in a fixed frame. The `begin` attribute holds the UTF-8 byte order mark, and
// `end="r"` marks the packet as read-only, so it has no padding for edits in place.
std::string XmpPacket(const TXmpTexts& texts) {
    std::string xmp = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                      "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                      "<rdf:Description rdf:about=\"\"\n"
                      " xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\"\n"
                      " xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
                      " xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n"
                      " xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
                      "<pdfaid:part>2</pdfaid:part>\n"
                      "<pdfaid:conformance>B</pdfaid:conformance>\n";
    // Appended piece by piece: g++ 12 at -O3 sees a false overlap in "<" + std::string.
    const auto element = [&xmp](std::string_view name, std::string_view open, std::string_view text,
                                std::string_view close) {
        // An empty text writes no element at all, rather than an empty one.
        if (text.empty()) {
            return;
        }
        // Only `text` is escaped; `open` and `close` are markup and must go in unchanged.
        xmp.append("<").append(name).append(">").append(open).append(XmlEscaped(text));
        xmp.append(close).append("</").append(name).append(">\n");
    };
    constexpr std::string_view AltOpen = "<rdf:Alt><rdf:li xml:lang=\"x-default\">";
    constexpr std::string_view AltClose = "</rdf:li></rdf:Alt>";
    const auto alternative = [&](std::string_view name, std::string_view text) {
        element(name, AltOpen, text, AltClose);
    };
    const auto simple = [&](std::string_view name, std::string_view text) {
        element(name, "", text, "");
    };
    alternative("dc:title", texts.Title);
    // The creator is an ordered list in XMP, unlike the title and description, which are language
    // alternatives. The whole author text goes in as one item.
    element("dc:creator", "<rdf:Seq><rdf:li>", texts.Author, "</rdf:li></rdf:Seq>");
    alternative("dc:description", texts.Subject);
    simple("pdf:Keywords", texts.Keywords);
    simple("pdf:Producer", texts.Producer);
    simple("xmp:CreateDate", texts.Created);
    xmp += "</rdf:Description>\n"
           "</rdf:RDF>\n"
           "</x:xmpmeta>\n"
           "<?xpacket end=\"r\"?>";
    return xmp;
}

std::string DocumentId(std::string_view seed) {
    constexpr std::string_view Digits = "0123456789ABCDEF";
    std::string half;
    // Two hashes of the same seed, the second from the first basis with its halves swapped, give
    // 16 digits each and so the 32 digits needed.
    for (uint64_t basis : {0xCBF29CE484222325ull, 0x84222325CBF29CE4ull}) {
        const uint64_t hash = Fnv1a(seed, basis);
        // Goes from the top four bits down and writes all 16 digits, so leading zeros are kept and
        // the length is constant.
        for (int shift = 60; shift >= 0; shift -= 4) {
            half += Digits[hash >> shift & 0xF];
        }
    }
    return "<" + half + ">";
}

bool ProfileFitsArchive(std::span<const uint8_t> header, uint8_t components, int64_t length) {
    // Comes before any field is read, as the checks below reach up to byte 39.
    if (header.size() < 128) {
        return false;
    }
    const auto text = [&header](size_t at) {
        return std::string_view(reinterpret_cast<const char*>(header.data() + at), 4);
    };
    // The size is stored most significant byte first. The first byte is widened to unsigned before
    // the shift, because a value of 0x80 or more would otherwise reach the sign bit of an int.
    const uint32_t declared =
        static_cast<uint32_t>(header[0]) << 24 | header[1] << 16 | header[2] << 8 | header[3];
    const std::string_view space = components == 1   ? "GRAY"
                                   : components == 3 ? "RGB "
                                   : components == 4 ? "CMYK"
                                                     : "";
    const std::string_view deviceClass = text(12);
    // Signatures are compared as four whole characters, so the space in "RGB " counts. Requiring
    // the declared size to equal `length` refuses a profile that was cut short or has extra bytes
    // after it.
    return text(36) == "acsp" && header[8] >= 2 && header[8] <= 4 && text(16) == space &&
           (deviceClass == "scnr" || deviceClass == "mntr" || deviceClass == "prtr" ||
            deviceClass == "spac") &&
           static_cast<int64_t>(declared) == length;
}
