// PdfA.h - what an archival (PDF/A-2b) document carries besides the pages: its sRGB output
// profile, its XMP metadata packet, its identifier, dates with a time zone, texts that XML
// and the information dictionary can both hold, and the test of an embedded profile.
// Internal to the core.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The sRGB colour profile (IEC 61966-2-1), written here from the published definition: an
// ICC version 2.1 display profile ("mntr", RGB to the XYZ connection space) whose colorants
// are the sRGB primaries adapted from D65 to D50 by the Bradford transform, whose white
// point is D50, and whose three tone curves are one shared 1024-sample "curv" of the sRGB
// curve. The same bytes on every call.
[[nodiscard]] const std::string& SrgbProfile();

// The name the output intent gives the profile.
constexpr std::string_view SrgbName = "sRGB IEC61966-2.1";

// Decodes the UTF-8 character at text[i] and moves i past it, as the document's texts are
// read (the information dictionary and the XMP packet alike): a byte that starts no valid
// sequence (an overlong form, a surrogate or a value above U+10FFFF included) is U+FFFD,
// one byte long, so each byte of such a sequence becomes one U+FFFD.
[[nodiscard]] uint32_t NextCharacter(std::string_view text, size_t& i);

// `text` as valid UTF-8 with every character that XML 1.0 cannot hold (controls other than
// tab, line feed and carriage return; U+FFFE, U+FFFF) and every byte that is no UTF-8
// (decoded as the information dictionary decodes it) replaced by U+FFFD, so that the
// information dictionary and the XMP packet say the same.
[[nodiscard]] std::string ArchivableText(std::string_view text);

// A PDF date "D:YYYYMMDDHHmmSS" with its offset from UTC, as the information dictionary
// writes it ("D:20240506070809+02'00'") and as XMP writes it ("2024-05-06T07:08:09+02:00"):
// `offset` ("+02:00", as EXIF records it) when given, else the local time zone's offset at
// that time (TZ). False for a date not of that form.
[[nodiscard]] bool ZonedDates(std::string_view pdfDate, std::string& pdf, std::string& xmp,
                              std::string_view offset = {});

// The texts the XMP packet mirrors from the information dictionary; empty: left out.
struct TXmpTexts {
    std::string_view Title;    // dc:title, x-default
    std::string_view Author;   // dc:creator, one item
    std::string_view Subject;  // dc:description, x-default
    std::string_view Keywords; // pdf:Keywords
    std::string_view Producer; // pdf:Producer
    std::string_view Created;  // xmp:CreateDate (XMP form)
};

// The XMP packet (UTF-8, no "bytes" or "encoding" attribute) declaring PDF/A-2b
// (pdfaid:part 2, pdfaid:conformance B) with the texts escaped for XML (tab, line feed and
// carriage return as character references, so they read back exactly).
[[nodiscard]] std::string XmpPacket(const TXmpTexts& texts);

// The two equal halves of the trailer's /ID: "<32 hex digits>", a hash of `seed` (the same
// input, the same identifier).
[[nodiscard]] std::string DocumentId(std::string_view seed);

// True when `header` (an embedded profile's first 128 bytes) is an ICC profile a PDF/A-2
// document may use for a picture of `components` components: the "acsp" signature, version
// 2 to 4, an input, display, output or colour space class, the colour space of the picture
// (GRAY, RGB or CMYK), and the declared size `length`.
[[nodiscard]] bool ProfileFitsArchive(std::span<const uint8_t> header, uint8_t components,
                                      int64_t length);
