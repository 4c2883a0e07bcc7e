// ArchiveTest.cpp - PDF/A-2b documents: the sRGB profile parsed against the published sRGB
// values, the clauses checked one by one on a written document, qpdf's check, the renders of
// poppler, MuPDF and Ghostscript against the plain document's, and the refusals with their
// reasons.
#include "Conversion.h"
#include "JpegTestCodec.h"
#include "PdfA.h"
#include "TestSupport.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <regex>

using namespace testsupport;

namespace {

// These tests take PDF/A output from its parts to whole documents: first the profile, the dates
// and the text filter are called directly, then JPEGs written to a temporary folder go through
// CreatePdfFromImages or Convert and the PDF is read back as a string. U32, U16 and Fixed decode
// the profile's big-endian fields, while ObjectText and StreamOf pick objects by number, so the
// expected numbers hold just for the order in which the writer lays out its objects. Expected
// dates depend on the TTimeZone set up at the start of a test. The later tests also need qpdf,
// pdftoppm, mutool, gs and Ghostscript's CMYK profile on the machine.
uint32_t U32(std::string_view bytes, size_t at) {
    // Going through uint8_t first keeps a byte above 127 from being sign-extended over the higher
    // bits, and widening before the shift keeps the top byte out of a signed int. The bytes 00 00
    // F6 D6 give 0x0000F6D6.
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8 |
           static_cast<uint8_t>(bytes[at + 3]);
}

uint32_t U16(std::string_view bytes, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 8 |
           static_cast<uint8_t>(bytes[at + 1]);
}

double Fixed(std::string_view bytes, size_t at) {
    // ICC stores these numbers as signed 16.16 fixed point, hence the cast to int32_t before the
    // division: 0x0000F6D6 is 63190, and 63190 / 65536 is 0.9642.
    return static_cast<int32_t>(U32(bytes, at)) / 65536.0;
}

// The tags of an ICC profile: signature -> (offset, size).
std::map<std::string, std::pair<uint32_t, uint32_t>> Tags(std::string_view profile) {
    std::map<std::string, std::pair<uint32_t, uint32_t>> tags;
    // The tag table starts right after the 128-byte header with its count; entries of 12 bytes
    // follow from offset 132, so entry 1 is at 144.
    const uint32_t count = U32(profile, 128);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = 132 + 12 * i;
        // A signature that came twice would keep its last entry, since the map is assigned and not
        // inserted into.
        tags[std::string(profile.substr(entry, 4))] = {U32(profile, entry + 4),
                                                       U32(profile, entry + 8)};
    }
    return tags;
}

TEST(SrgbProfile, HeaderTagsPrimariesAndCurveAreThePublishedOnes) {
    const std::string& profile = SrgbProfile();
    // The first header field is the profile's own length, which must agree with the bytes actually
    // embedded.
    EXPECT_EQ(U32(profile, 0), profile.size());
    EXPECT_EQ(U32(profile, 8), 0x02100000u); // version 2.1
    EXPECT_EQ(profile.substr(12, 4), "mntr");
    EXPECT_EQ(profile.substr(16, 4), "RGB ");
    EXPECT_EQ(profile.substr(20, 4), "XYZ ");
    EXPECT_EQ(profile.substr(36, 4), "acsp");
    // The connection space's illuminant, D50, exactly as ICC encodes it.
    EXPECT_EQ(U32(profile, 68), 0x0000F6D6u);
    EXPECT_EQ(U32(profile, 72), 0x00010000u);
    EXPECT_EQ(U32(profile, 76), 0x0000D32Du);

    const auto tags = Tags(profile);
    for (const char* tag :
         {"desc", "cprt", "wtpt", "rXYZ", "gXYZ", "bXYZ", "rTRC", "gTRC", "bTRC"}) {
        // An assertion that stops the test, because the at() calls here and below would throw for
        // a tag that is not there.
        ASSERT_EQ(tags.count(tag), 1u) << tag;
        const auto [offset, size] = tags.at(tag);
        // ICC wants each tag's data to begin on a 4-byte boundary.
        EXPECT_EQ(offset % 4, 0u) << tag;
        EXPECT_LE(offset + size, profile.size()) << tag;
    }
    // The sRGB primaries adapted by Bradford to the ICC's D50 (0.9642, 1, 0.8249), as the
    // ICC's own sRGB profile gives them, to four decimals.
    const struct {
        const char* tag;
        double x, y, z;
    } colorants[] = {{"rXYZ", 0.4361, 0.2225, 0.0139},
                     {"gXYZ", 0.3851, 0.7169, 0.0971},
                     {"bXYZ", 0.1431, 0.0606, 0.7139}};
    // The colorants are the columns of the matrix from linear RGB to XYZ, so adding them up gives
    // the colour of full red, green and blue together. For X that is 0.4361 + 0.3851 + 0.1431 =
    // 0.9643, which is why the sums are allowed twice the tolerance of a single value.
    double sum[3] = {};
    for (const auto& c : colorants) {
        const uint32_t at = tags.at(c.tag).first;
        EXPECT_EQ(profile.substr(at, 4), "XYZ ");
        // The values start 8 bytes into the tag, after the type signature and four reserved bytes.
        const double xyz[] = {Fixed(profile, at + 8), Fixed(profile, at + 12),
                              Fixed(profile, at + 16)};
        EXPECT_NEAR(xyz[0], c.x, 0.0001) << c.tag;
        EXPECT_NEAR(xyz[1], c.y, 0.0001) << c.tag;
        EXPECT_NEAR(xyz[2], c.z, 0.0001) << c.tag;
        for (size_t i = 0; i < 3; ++i) {
            sum[i] += xyz[i];
        }
    }
    // White (1, 1, 1) lands on D50, and the white point is D50.
    EXPECT_NEAR(sum[0], 0.9642, 0.0002);
    EXPECT_NEAR(sum[1], 1.0, 0.0002);
    EXPECT_NEAR(sum[2], 0.8249, 0.0002);
    const uint32_t white = tags.at("wtpt").first;
    EXPECT_EQ(U32(profile, white + 8), 0x0000F6D6u);
    EXPECT_EQ(U32(profile, white + 12), 0x00010000u);
    EXPECT_EQ(U32(profile, white + 16), 0x0000D32Du);

    // One curve shared by the three channels: 1024 samples of the sRGB curve.
    const auto curve = tags.at("rTRC");
    // The map holds offset and size, so equality means that the three tags point at the same
    // bytes, not merely at curves with equal samples.
    EXPECT_EQ(tags.at("gTRC"), curve);
    EXPECT_EQ(tags.at("bTRC"), curve);
    EXPECT_EQ(profile.substr(curve.first, 4), "curv");
    const uint32_t count = U32(profile, curve.first + 8);
    // Stops here on another count, since the reads of sample(1023) below rely on 1024 entries
    // being present.
    ASSERT_EQ(count, 1024u);
    // The signature, the reserved bytes and the count take 12 bytes, then come two bytes per
    // sample: 12 + 2048 = 2060.
    EXPECT_EQ(curve.second, 12 + 2 * count);
    const auto sample = [&](uint32_t i) {
        return U16(profile, curve.first + 12 + 2 * i) / 65535.0;
    };
    EXPECT_EQ(sample(0), 0.0);
    EXPECT_EQ(sample(1023), 1.0);
    // Linear segment: 10/1023 = 0.00978 -> / 12.92; power segment: 0.5 -> 0.2140.
    EXPECT_NEAR(sample(10), 10.0 / 1023 / 12.92, 1.0 / 65535);
    // With 1024 samples none falls on exactly 0.5; the nearest below is 511 / 1023 = 0.4995. The
    // expected value is therefore computed for that point, and the next line checks the formula
    // itself against the known value at 0.5.
    EXPECT_NEAR(sample(511), std::pow((511.0 / 1023 + 0.055) / 1.055, 2.4), 1.0 / 65535);
    EXPECT_NEAR(std::pow((0.5 + 0.055) / 1.055, 2.4), 0.2140, 0.0001);
    // Strictly rising, even in the dark end where the curve is flattest: one step there is 65535 /
    // 1023 / 12.92, about 5 levels, so rounding cannot make two neighbours equal.
    for (uint32_t i = 1; i < count; ++i) {
        EXPECT_LT(sample(i - 1), sample(i)) << i;
    }
    // The description names what it is.
    const uint32_t desc = tags.at("desc").first;
    EXPECT_EQ(profile.substr(desc, 4), "desc");
    // The text starts after the signature, the reserved bytes and the length field; building the
    // string from a pointer reads up to the first zero byte.
    EXPECT_EQ(std::string(profile.c_str() + desc + 12), "sRGB IEC61966-2.1 (Pagelark)");
}

TEST(ZonedDates, LocalOffsetAtThatTimeInBothForms) {
    // A POSIX zone rule: one hour ahead of UTC, two from the last Sunday of March to the last
    // Sunday of October. The May date must get +02 and the January one +01, whatever the season in
    // which the test runs.
    const TTimeZone berlin("CET-1CEST,M3.5.0,M10.5.0/3");
    const struct {
        const char* date;
        const char* pdf;
        const char* xmp;
    } cases[] = {
        {"D:20240506070809", "D:20240506070809+02'00'", "2024-05-06T07:08:09+02:00"},
        {"D:20240106070809", "D:20240106070809+01'00'", "2024-01-06T07:08:09+01:00"},
    };
    for (const auto& c : cases) {
        std::string pdf;
        std::string xmp;
        ASSERT_TRUE(ZonedDates(c.date, pdf, xmp)) << c.date;
        EXPECT_EQ(pdf, c.pdf);
        EXPECT_EQ(xmp, c.xmp);
    }
    // POSIX counts hours west of Greenwich as positive, so this zone is behind UTC. It covers the
    // minus sign and an offset that is not a whole hour.
    const TTimeZone newfoundland("NST3:30");
    std::string pdf;
    std::string xmp;
    ASSERT_TRUE(ZonedDates("D:20240506070809", pdf, xmp));
    EXPECT_EQ(pdf, "D:20240506070809-03'30'");
    EXPECT_EQ(xmp, "2024-05-06T07:08:09-03:30");
}

TEST(ArchivableText, WhatXmlCannotHoldBecomesAReplacementCharacter) {
    // Tab, line feed and carriage return are the control characters that XML 1.0 allows, so they
    // must pass unchanged together with well-formed UTF-8.
    EXPECT_EQ(ArchivableText("Zo\xC3\xAB\t\n\r"), "Zo\xC3\xAB\t\n\r");
    // The literal is in two parts because b is a hexadecimal digit and would otherwise be read as
    // part of the escape before it.
    EXPECT_EQ(ArchivableText(std::string("a\x01"
                                         "b\xFF",
                                         4)),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
    // These three bytes are well-formed UTF-8, but XML excludes the character, so checking the
    // encoding alone would not catch it.
    EXPECT_EQ(ArchivableText("\xEF\xBF\xBF"), "\xEF\xBF\xBD"); // U+FFFF
}

// --- Documents ----------------------------------------------------------------------------

// Ghostscript's own CMYK profile: a real output profile in several APP2 pieces.
constexpr const char* CmykProfilePath = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

class ArchiveDocuments : public TempDirTest {
  protected:
    // Returns the path so that a list of images can be built in place. The page sides test calls
    // it repeatedly with one name, and the path then stands for the latest picture.
    std::string Jpeg(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = Path(name);
        WriteBytes(path, bytes);
        return path;
    }
};

// What the information dictionary and the XMP packet of a PDF/A document say of a text with
// overlong forms, surrogates and values above U+10FFFF: a U+FFFD for each of their bytes in
// both, never the character the overlong form disguises ("/", "A", U+0000).
TEST_F(ArchiveDocuments, OverlongAndSurrogateUtf8AreReplacementCharactersInBothPlaces) {
    const std::string image = Jpeg("a.jpg", testcodec::Encode({}));
    const std::string r = "\xEF\xBF\xBD"; // U+FFFD
    // C0 80 is a two-byte spelling of U+0000, so after the 0061 of "a" each of its bytes becomes
    // FFFD: <FEFF0061FFFDFFFD>. The last row is the counterpart that must survive: U+0080, U+0800
    // and U+10000 are the lowest characters of two, three and four bytes, and U+10000 appears in
    // UTF-16 as the pair D800 DC00.
    const struct {
        const char* name;
        std::string title;
        const char* info; // the /Title string
        std::string xmp;  // dc:title's text
    } cases[] = {
        {"OverlongNul", "a\xC0\x80", "<FEFF0061FFFDFFFD>", "a" + r + r},
        {"OverlongSlash", "a\xC0\xAF", "<FEFF0061FFFDFFFD>", "a" + r + r},
        {"OverlongA", "\xE0\x81\x81", "<FEFFFFFDFFFDFFFD>", r + r + r},
        {"Surrogate", "\xED\xA0\x80", "<FEFFFFFDFFFDFFFD>", r + r + r},
        {"AboveTheLastCharacter", "\xF4\x90\x80\x80", "<FEFFFFFDFFFDFFFDFFFD>", r + r + r + r},
        {"ShortestForms", "\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80", "<FEFF00800800D800DC00>",
         "\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80"},
    };
    for (const auto& c : cases) {
        TPdfOptions options;
        options.PdfA = true;
        options.Title = c.title;
        const std::string out = Path(std::string(c.name) + ".pdf");
        ASSERT_EQ(CreatePdfFromImages(std::vector<std::string>{image}, out, options), PdfWritten)
            << c.name;
        const std::string pdf = ReadText(out);
        // The line feed at the end of the searched text makes sure that nothing follows the
        // expected string.
        EXPECT_NE(pdf.find("/Title " + std::string(c.info) + "\n"), std::string::npos) << c.name;
        EXPECT_NE(pdf.find("<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" + c.xmp +
                           "</rdf:li></rdf:Alt></dc:title>"),
                  std::string::npos)
            << c.name;
    }
}

// The object `number`'s text up to its "endobj", or its stream's bytes.
std::string ObjectText(const std::string& pdf, int64_t number) {
    // The leading line feed keeps object 7 from being found inside "17 0 obj".
    const std::string head = "\n" + std::to_string(number) + " 0 obj\n";
    const size_t at = pdf.find(head);
    if (at == std::string::npos) {
        return {};
    }
    // The line feed before "endobj" is not part of the result, so an expected dictionary can end
    // directly with ">>".
    return pdf.substr(at + head.size(), pdf.find("\nendobj\n", at) - at - head.size());
}

std::string StreamOf(const std::string& pdf, int64_t number) {
    const std::string text = ObjectText(pdf, number);
    // stoul stops at the first character that is no digit, so the rest of the dictionary after the
    // number does no harm.
    const size_t length = std::stoul(text.substr(text.find("/Length ") + 8));
    // The 10 is the length of ">>\nstream\n". The data is cut by /Length and not by searching for
    // "endstream", so a wrong length shows up as a difference in the comparison.
    return text.substr(text.find(">>\nstream\n") + 10, length);
}

// Every stream: the data as long as /Length says, then an end-of-line marker before
// "endstream" (ISO 19005-2, 6.1.7.1); every "obj" and "endobj" followed by one (6.1.8).
void CheckStreamsAndObjects(const std::string& pdf) {
    size_t streams = 0;
    for (size_t at = pdf.find(">>\nstream\n"); at != std::string::npos;
         at = pdf.find(">>\nstream\n", at + 1)) {
        // Searching backwards from the stream keyword finds the nearest /Length, the one of this
        // stream's own dictionary.
        const size_t dictionary = pdf.rfind("/Length ", at);
        const size_t length = std::stoul(pdf.substr(dictionary + 8));
        const size_t data = at + 10;
        // Eleven characters: a line feed, the nine letters of "endstream" and another line feed. A
        // /Length off by one in either direction shifts the window and fails.
        EXPECT_EQ(pdf.substr(data + length, 11), "\nendstream\n") << "stream at " << data;
        ++streams;
    }
    // Without this a document in which no stream was recognised would pass the loop unchecked.
    EXPECT_GT(streams, 0u);
    const std::regex keyword("(\\d+ 0 obj|endobj)(.)");
    // The dot of this regular expression does not match a line feed, so a keyword that is followed
    // by one gives no match at all. The loop body is reached just for a keyword with something
    // else behind it, and then the comparison fails.
    for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), keyword);
         it != std::sregex_iterator(); ++it) {
        EXPECT_EQ((*it)[2].str(), "\n") << (*it)[1].str();
    }
}

TEST_F(ArchiveDocuments, ClausesHoldOnAWrittenDocument) {
    // The creation date below is given without a zone; this one makes it +02'00' in the dictionary
    // and +02:00 in the XMP packet.
    const TTimeZone berlin("CET-1CEST,M3.5.0,M10.5.0/3");
    const std::string cmykProfile = ReadText(CmykProfilePath);
    // A JPEG segment holds at most 65,535 bytes counting its length field; 2 bytes for that field
    // and 14 for the ICC marker and piece numbers leave 65,519. A profile above twice that needs a
    // third piece, so joining several pieces is really exercised.
    ASSERT_GT(cmykProfile.size(), 65519u * 2) << "a profile in three pieces";
    const std::vector<std::string> images = {
        Jpeg("rgb.jpg", testcodec::Encode({})),
        Jpeg("grey.jpg", testcodec::Encode({.components = 1})),
        Jpeg("cmyk.jpg", testcodec::Encode({.components = 4, .profile = cmykProfile})),
        Jpeg("progressive.jpg", testcodec::Encode({.progressive = true})),
    };
    TPdfOptions options;
    options.PdfA = true;
    options.AcceptGrey = true;
    // The texts cover both string forms and the XML escapes: the title has a character outside
    // ASCII and the keywords a tab, which puts both in UTF-16 hexadecimal, while author and
    // subject stay literal strings.
    options.Title = "Zo\xC3\xAB & <Tom>";
    options.Author = "Ann \"A\" O'Neil";
    options.Subject = "Trip";
    options.Keywords = "sea,\tsun";
    options.CreationDate = "2024-05-06 07:08:09";
    const std::string out = Path("archive.pdf");
    ASSERT_EQ(CreatePdfFromImages(images, out, options), PdfWritten);
    const std::string pdf = ReadText(out);

    // 6.1.2: header at byte 0, then a comment of four bytes above 127.
    EXPECT_EQ(pdf.substr(0, 15), "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
    // 6.1.3: the trailer's /ID, two 16-byte strings; the document ends with %%EOF.
    const std::smatch id = [&pdf] {
        std::smatch m;
        std::regex_search(pdf, m, std::regex("/ID \\[<([0-9A-F]{32})><([0-9A-F]{32})>\\]\n"));
        return m;
    }();
    ASSERT_FALSE(id.empty());
    // Just the form of the identifier and the equality of its halves are checked, as its value is
    // not predicted here.
    EXPECT_EQ(id[1].str(), id[2].str());
    EXPECT_TRUE(pdf.ends_with("%%EOF"));
    CheckStreamsAndObjects(pdf);

    // Objects: 4 pages (3 to 14), the CMYK profile 15, information 16, XMP 17, sRGB 18.
    const std::string catalog = ObjectText(pdf, 1);
    EXPECT_NE(catalog.find("/Metadata 17 0 R\n"), std::string::npos);
    // 6.2.3: one output intent, GTS_PDFA1, with the sRGB profile.
    EXPECT_NE(catalog.find("/OutputIntents [ << /Type /OutputIntent /S /GTS_PDFA1 "
                           "/OutputConditionIdentifier (sRGB IEC61966-2.1) /Info (sRGB "
                           "IEC61966-2.1) /RegistryName (http://www.color.org) "
                           "/DestOutputProfile 18 0 R >> ]\n"),
              std::string::npos);
    EXPECT_NE(ObjectText(pdf, 18).find("<< /N 3 /Length "), std::string::npos);
    const std::string intent = StreamOf(pdf, 18);
    // The embedded profile must be the very bytes that the first test of this file examined, so
    // the results of that test hold for the document too.
    EXPECT_EQ(intent, SrgbProfile());
    EXPECT_EQ(intent.substr(12, 12), "mntrRGB XYZ ");

    // 6.2.4: the colour space of each picture; the CMYK one under its own profile.
    const auto image = [&](int k) { return ObjectText(pdf, 7 + k); };
    EXPECT_NE(image(0).find("/ColorSpace /DeviceRGB\n"), std::string::npos);
    EXPECT_NE(image(1).find("/ColorSpace /DeviceGray\n"), std::string::npos);
    EXPECT_NE(image(2).find("/ColorSpace [/ICCBased 15 0 R]\n/Decode[1 0 1 0 1 0 1 0]\n"),
              std::string::npos);
    EXPECT_NE(image(3).find("/ColorSpace /DeviceRGB\n"), std::string::npos);
    // The profile came in as pieces in the JPEG and has to come out joined, without the marker
    // bytes of its segments.
    EXPECT_EQ(StreamOf(pdf, 15), cmykProfile);
    EXPECT_NE(ObjectText(pdf, 15).find("<< /N 4 "), std::string::npos);
    // Every JPEG byte for byte.
    for (int k = 0; k < 4; ++k) {
        // This includes the CMYK picture, whose file keeps its profile segments although the
        // profile is also an object of its own.
        EXPECT_EQ(StreamOf(pdf, 7 + k), ReadText(images[static_cast<size_t>(k)])) << k;
    }

    // 6.6.2: the information dictionary and the XMP packet say the same.
    EXPECT_EQ(ObjectText(pdf, 16),
              "<<\n/Title <FEFF005A006F00EB002000260020003C0054006F006D003E>\n"
              "/Author (Ann \"A\" O'Neil)\n/Subject (Trip)\n"
              "/Keywords <FEFF007300650061002C000900730075006E>\n"
              "/CreationDate (D:20240506070809+02'00')\n/Producer (Pagelark)\n>>");
    EXPECT_NE(ObjectText(pdf, 17).find("<< /Type /Metadata /Subtype /XML /Length "),
              std::string::npos);
    const std::string xmp = StreamOf(pdf, 17);
    // The byte order mark in the begin attribute tells a scanning program that the packet is
    // UTF-8; the id is the fixed one that XMP prescribes.
    EXPECT_TRUE(
        xmp.starts_with("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"));
    EXPECT_TRUE(xmp.ends_with("<?xpacket end=\"r\"?>"));
    for (const char* line :
         {"<pdfaid:part>2</pdfaid:part>\n", "<pdfaid:conformance>B</pdfaid:conformance>\n",
          "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Zo\xC3\xAB &amp; &lt;Tom&gt;"
          "</rdf:li></rdf:Alt></dc:title>\n",
          "<dc:creator><rdf:Seq><rdf:li>Ann &quot;A&quot; O'Neil</rdf:li></rdf:Seq>"
          "</dc:creator>\n",
          "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">Trip</rdf:li></rdf:Alt>"
          "</dc:description>\n",
          "<pdf:Keywords>sea,&#9;sun</pdf:Keywords>\n", "<pdf:Producer>Pagelark</pdf:Producer>\n",
          "<xmp:CreateDate>2024-05-06T07:08:09+02:00</xmp:CreateDate>\n"}) {
        // The same values as in the dictionary, in XML's spelling: the tab of the keywords is a
        // character reference, and the date has the ISO form with a colon in its offset.
        EXPECT_NE(xmp.find(line), std::string::npos) << line;
    }
    // PDF/A does not allow these two attributes in the header of an XMP packet.
    EXPECT_EQ(xmp.find("bytes="), std::string::npos);
    EXPECT_EQ(xmp.find("encoding="), std::string::npos);
    // No transparency, no fonts, no actions, no encryption.
    for (const char* key : {"/SMask", "/Font", "/S /JavaScript", "/Encrypt", "/Group"}) {
        // A search of the raw file is enough, because the dictionaries stand in it as plain text.
        EXPECT_EQ(pdf.find(key), std::string::npos) << key;
    }

    // qpdf ends with 0 just when it has neither errors nor warnings, so a mere warning fails the
    // test as well.
    EXPECT_EQ(std::system(("qpdf --check '" + out + "' >/dev/null").c_str()), 0);

    // The same input gives the same bytes.
    const std::string again = Path("again.pdf");
    // The second run writes to another path, so equal bytes also show that the output's name does
    // not enter the document or its /ID.
    ASSERT_EQ(CreatePdfFromImages(images, again, options), PdfWritten);
    EXPECT_EQ(ReadText(again), pdf);
}

// The whole document byte for byte against the independent model, here also with the
// metadata and trailer of a picture left out.
TEST_F(ArchiveDocuments, StrippedArchiveIsTheModelsDocument) {
    // With this zone the expected dates below end in +00'00' and +00:00.
    const TTimeZone utc("UTC0");
    const std::vector<uint8_t> rgb = testcodec::Encode({});
    std::vector<uint8_t> withTrailer = rgb;
    for (char c : std::string("motion photo")) {
        // These bytes come after the end-of-image marker, where Strip has to cut; the model below
        // is given the picture without them.
        withTrailer.push_back(static_cast<uint8_t>(c));
    }
    const std::string cmykProfile = ReadText(CmykProfilePath);
    const std::vector<uint8_t> cmyk =
        testcodec::Encode({.width = 30, .height = 20, .components = 4, .profile = cmykProfile});
    const std::vector<std::string> images = {Jpeg("rgb.jpg", withTrailer), Jpeg("cmyk.jpg", cmyk)};
    TPdfOptions options;
    options.PdfA = true;
    options.Strip = true;
    options.Title = "Album";
    options.Author = "Ann";
    options.CreationDate = "2024-05-06 07:08:09";
    const std::string out = Path("out.pdf");
    ASSERT_EQ(CreatePdfFromImages(images, out, options), PdfWritten);
    const std::string pdf = ReadText(out);
    std::smatch id;
    // The identifier is taken from the document under test and handed to the model, so the
    // comparison at the end covers its place but says nothing of its value.
    ASSERT_TRUE(std::regex_search(pdf, id, std::regex("/ID \\[(<[0-9A-F]{32}>)")));

    documentmodel::TExtras extras;
    // The 4 is the number of components, which the document states as /N.
    extras.profiles = {{4, cmykProfile}};
    extras.info = "/Title (Album)\n/Author (Ann)\n/CreationDate (D:20240506070809+00'00')\n"
                  "/Producer (Pagelark)\n";
    extras.archive = documentmodel::TArchive{
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
        "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        "<rdf:Description rdf:about=\"\"\n"
        " xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\"\n"
        " xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
        " xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n"
        " xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
        "<pdfaid:part>2</pdfaid:part>\n"
        "<pdfaid:conformance>B</pdfaid:conformance>\n"
        "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Album</rdf:li></rdf:Alt></dc:title>\n"
        "<dc:creator><rdf:Seq><rdf:li>Ann</rdf:li></rdf:Seq></dc:creator>\n"
        "<pdf:Producer>Pagelark</pdf:Producer>\n"
        "<xmp:CreateDate>2024-05-06T07:08:09+00:00</xmp:CreateDate>\n"
        "</rdf:Description>\n"
        "</rdf:RDF>\n"
        "</x:xmpmeta>\n"
        "<?xpacket end=\"r\"?>",
        SrgbProfile(), id[1].str()};
    // The first picture uses the codec's default size, 48 by 32; the first member of each entry
    // tells whether it is CMYK.
    const std::vector<TJpegFrameInfo> frames = {{false, 48, 32}, {true, 30, 20}};
    std::vector<documentmodel::TPageText> pages = {documentmodel::PlainPage(frames[0]),
                                                   documentmodel::PlainPage(frames[1])};
    // Two pages take objects 3 to 8, so the profile comes next as 9. The /Decode array inverts all
    // four components of the CMYK picture.
    pages[1].colourSpace = "/ColorSpace [/ICCBased 9 0 R]\n/Decode[1 0 1 0 1 0 1 0]\n";
    // The first entry is the picture before the extra bytes were added. The CMYK one is kept
    // whole, since Strip leaves ICC and Adobe segments in place.
    const std::vector<std::string> kept = {std::string(rgb.begin(), rgb.end()),
                                           std::string(cmyk.begin(), cmyk.end())};
    // The sizes are those of the kept bytes, not of the files, as /Length and the offsets of later
    // objects follow from what is written.
    EXPECT_EQ(pdf, documentmodel::Layout(
                       frames,
                       {static_cast<int64_t>(kept[0].size()), static_cast<int64_t>(kept[1].size())},
                       pages, extras)
                       .Assemble(kept));
}

// The samples of page `page` (1-based) as `tool` renders it at 72 dpi, as a PPM file.
std::string Render(const std::string& tool, const std::string& pdf, int page,
                   const std::string& prefix) {
    const std::string ppm = prefix + ".ppm";
    std::string command;
    const std::string n = std::to_string(page);
    if (tool == "poppler") {
        // pdftoppm adds ".ppm" to the prefix itself, and -singlefile keeps it from adding a page
        // number too, so the result has the same name as with the other two tools.
        command =
            "pdftoppm -r 72 -f " + n + " -l " + n + " -singlefile '" + pdf + "' '" + prefix + "'";
    } else if (tool == "mupdf") {
        command = "mutool draw -q -r 72 -o '" + ppm + "' '" + pdf + "' " + n + " 2>/dev/null";
    } else {
        command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r72 -dFirstPage=" + n +
                  " -dLastPage=" + n + " -sOutputFile='" + ppm + "' '" + pdf + "'";
    }
    // A failed command gives an empty text instead of the file that an earlier page left under the
    // same name.
    if (std::system(command.c_str()) != 0) {
        return {};
    }
    return ReadText(ppm);
}

TEST_F(ArchiveDocuments, ThreeReadersDrawItAsThePlainDocument) {
    const std::string cmykProfile = ReadText(CmykProfilePath);
    const std::vector<std::string> images = {
        Jpeg("rgb.jpg", testcodec::Encode({})),
        Jpeg("grey.jpg", testcodec::Encode({.components = 1})),
        Jpeg("cmyk.jpg", testcodec::Encode({.components = 4, .profile = cmykProfile})),
        Jpeg("progressive.jpg", testcodec::Encode({.progressive = true, .restartRows = 1})),
    };
    // The plain document with the same colour spaces: the profiles kept (--icc).
    TPdfOptions plainOptions;
    plainOptions.AcceptGrey = true;
    plainOptions.ColourProfiles = true;
    // Copied from the plain options, so that the two documents differ just in PDF/A and the title,
    // neither of which may change what is drawn.
    TPdfOptions archiveOptions = plainOptions;
    archiveOptions.PdfA = true;
    archiveOptions.Title = "Pages";
    const std::string plain = Path("plain.pdf");
    const std::string archive = Path("archive.pdf");
    ASSERT_EQ(CreatePdfFromImages(images, plain, plainOptions), PdfWritten);
    ASSERT_EQ(CreatePdfFromImages(images, archive, archiveOptions), PdfWritten);
    for (const char* tool : {"poppler", "mupdf", "ghostscript"}) {
        for (int page = 1; page <= 4; ++page) {
            const std::string expected = Render(tool, plain, page, Path("plain"));
            const std::string drawn = Render(tool, archive, page, Path("archive"));
            // If a tool failed on both documents, two empty results would compare as equal. A PPM
            // of 48 by 32 pixels has 4,608 bytes of samples, so a real page is well above this
            // bound of 1,536.
            EXPECT_GT(expected.size(), 48u * 32u) << tool << " page " << page;
            // Poppler's colour transform of the CMYK page rounds a few samples otherwise
            // (by one level); every other page is the same to the byte.
            ASSERT_EQ(drawn.size(), expected.size()) << tool << " page " << page;
            int largest = 0;
            for (size_t i = 0; i < drawn.size(); ++i) {
                // Compared as unsigned bytes: as signed characters 0x7F and 0x80 would be 255
                // apart instead of 1. The PPM header takes part in the comparison as well.
                largest = std::max(largest, std::abs(static_cast<uint8_t>(drawn[i]) -
                                                     static_cast<uint8_t>(expected[i])));
            }
            // Page 3 is the CMYK picture; the allowance of one level there applies to all three
            // tools.
            EXPECT_LE(largest, page == 3 ? 1 : 0) << tool << " page " << page;
        }
    }
}

// The page sides PDF/A allows, 3 to 14,400 units, at both sides of each limit: in pixels
// (one pixel one unit) and at a resolution that makes a side a fraction of a unit.
TEST_F(ArchiveDocuments, PageSidesFromThreeToFourteenThousandFourHundredUnits) {
    constexpr const char* Small = "a page side below 3 units is not allowed in PDF/A";
    constexpr const char* Large = "a page side above 14,400 units is not allowed in PDF/A";
    using R = TConversionReason;
    // At 48 dpi a pixel is 72 / 48 = 1.5 units, so 2 by 40 pixels make exactly 3 by 60. At 60 dpi
    // the side is 2.4, and at 48.001 it is 2.99994, which must be refused: the limit is compared
    // with the exact side, not with a rounded one.
    const struct {
        const char* name;
        uint16_t width;
        uint16_t height;
        double dpi;         // 0: one pixel per unit
        R reason;           // None: written
        const char* result; // written: the /MediaBox; else the reason's text
    } cases[] = {
        {"ThreeUnits", 3, 40, 0, R::None, "/MediaBox [ 0 0 3 40 ]"},
        {"TwoUnits", 2, 40, 0, R::PageTooSmall, Small},
        {"ThreeUnitsHigh", 40, 3, 0, R::None, "/MediaBox [ 0 0 40 3 ]"},
        {"TwoUnitsHigh", 40, 2, 0, R::PageTooSmall, Small},
        {"ThreeUnitsFromTwoPixelsAt48Dpi", 2, 40, 48, R::None, "/MediaBox [ 0 0 3 60 ]"},
        {"TwoPointFourUnitsFromTwoPixelsAt60Dpi", 2, 40, 60, R::PageTooSmall, Small},
        {"JustBelowThreeUnits", 2, 40, 48.001, R::PageTooSmall, Small},
        {"FourteenThousandFourHundredUnits", 14400, 40, 0, R::None, "/MediaBox [ 0 0 14400 40 ]"},
        {"OneUnitMore", 14401, 40, 0, R::PageTooLarge, Large},
        {"FourteenThousandFourHundredUnitsHigh", 40, 14400, 0, R::None,
         "/MediaBox [ 0 0 40 14400 ]"},
        {"OneUnitMoreHigh", 40, 14401, 0, R::PageTooLarge, Large},
    };
    for (const auto& c : cases) {
        const std::string image = Jpeg("page.jpg", TinyJpeg(c.width, c.height, false, 100));
        TPdfOptions options;
        options.PdfA = true;
        // Rows with 0 keep the default page size of one pixel per unit.
        if (c.dpi > 0) {
            options.PageSize = TPageSize::Dpi;
            options.Dpi = c.dpi;
        }
        const std::string out = Path("out.pdf");
        // Convert is used here instead of the older function because its outcome carries the
        // reason and the warnings.
        const TConversionOutcome outcome =
            Convert(std::vector<std::string>{image}, TDestination::File(out), options);
        if (c.reason == R::None) {
            // Ends the test on a refusal, with the reason in the message, before the output is
            // read.
            ASSERT_TRUE(outcome.Written()) << c.name << ": " << Describe(outcome);
            EXPECT_TRUE(outcome.Warnings.empty()) << c.name;
            EXPECT_NE(ReadText(out).find(c.result), std::string::npos) << c.name;
            // Every row uses the same output path, so a document left behind would make the next
            // refused row look as if it had written one.
            fs::remove(out);
        } else {
            EXPECT_EQ(outcome.Status, TConversionStatus::EntryRejected) << c.name;
            EXPECT_EQ(outcome.Reason, c.reason) << c.name;
            EXPECT_EQ(Describe(outcome), c.result) << c.name;
            EXPECT_FALSE(fs::exists(out)) << c.name;
        }
    }
}

TEST_F(ArchiveDocuments, WhatPdfAForbidsIsRefusedWithItsReason) {
    const std::string good = Jpeg("good.jpg", testcodec::Encode({}));
    // A made-up profile: the right colour space and size, but no "acsp" signature.
    std::string fake(200, 'x');
    // The first four bytes are the profile's length, 0xC8 = 200. The explicit 4 is needed because
    // the literal begins with zero bytes, at which the string would otherwise end.
    fake.replace(0, 4, std::string("\0\0\0\xC8", 4));
    fake.replace(16, 4, "CMYK");
    using R = TConversionReason;
    // Two rows put an acceptable picture first, so the index 1 shows that the refusal names the
    // failing entry and not simply the start of the list. A refusal of the whole document has the
    // code PdfNoOutput and the entry -1.
    const struct {
        const char* name;
        std::vector<std::string> images;
        TPdfOptions options;
        int32_t result;
        int32_t index; // of the refusal; -1 the document
        R reason;
        const char* text;
    } cases[] = {
        {"CmykWithoutProfile",
         {good, Jpeg("cmyk.jpg", testcodec::Encode({.components = 4}))},
         {},
         1,
         1,
         R::CmykWithoutProfile,
         "a CMYK picture needs its own usable colour profile in PDF/A"},
        {"CmykWithAProfileThatIsNone",
         {Jpeg("fake.jpg", testcodec::Encode({.components = 4, .profile = fake}))},
         {},
         0,
         0,
         R::CmykWithoutProfile,
         "a CMYK picture needs its own usable colour profile in PDF/A"},
        {"PageBelowThreeUnits",
         {good, Jpeg("tiny.jpg", testcodec::Encode({.width = 2, .height = 40}))},
         {},
         1,
         1,
         R::PageTooSmall,
         "a page side below 3 units is not allowed in PDF/A"},
        {"PageAboveTheLimit",
         {Jpeg("wide.jpg", TinyJpeg(20000, 400, false, 100))},
         {},
         0,
         0,
         R::PageTooLarge,
         "a page side above 14,400 units is not allowed in PDF/A"},
        {"NoPages",
         {},
         {},
         PdfNoOutput,
         -1,
         R::NoPages,
         "a PDF/A document needs at least one page"},
        {"TitleTooLong",
         {good},
         {.Title = std::string(40000, 't')},
         PdfNoOutput,
         -1,
         R::TextTooLong,
         "a document information text above 32,767 bytes is not allowed in PDF/A"},
    };
    for (const auto& c : cases) {
        TPdfOptions options = c.options;
        // Set here for every row, as the table gives just the options that matter beside it.
        options.PdfA = true;
        const std::string out = Path(std::string(c.name) + ".pdf");
        EXPECT_EQ(CreatePdfFromImages(c.images, out, options), c.result) << c.name;
        EXPECT_FALSE(fs::exists(out)) << c.name;
        // The door's outcome names the entry or the document, the reason, and says it.
        const TConversionOutcome outcome = Convert(c.images, TDestination::File(out), options);
        // The same list goes through both functions, so the plain result code and the detailed
        // outcome are shown to agree.
        EXPECT_EQ(outcome.Code(), c.result) << c.name;
        EXPECT_EQ(outcome.Entry, c.index) << c.name;
        EXPECT_EQ(outcome.Reason, c.reason) << c.name;
        EXPECT_EQ(Describe(outcome), c.text) << c.name;
        EXPECT_FALSE(fs::exists(out)) << c.name;
        // Without PDF/A the same list is written, but for the empty one.
        options.PdfA = false;
        if (!c.images.empty()) {
            // This ties each refusal to PDF/A alone. The picture 20,000 pixels wide, for example,
            // is then written in user units, and the made-up profile does not matter because
            // ColourProfiles is off.
            EXPECT_EQ(CreatePdfFromImages(c.images, out, options), PdfWritten) << c.name;
        }
    }
}

} // namespace
