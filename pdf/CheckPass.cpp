// CheckPass.cpp - the check pass: every entry probed once, and what its page needs decided
// before the output exists.
#include "CheckPass.h"

#include "ConversionReasons.h"
#include "PdfA.h"
#include "PngImage.h"

#include <cerrno>
#include <limits>

// Appends the plan data of entry k, so entries must be noted in ascending order. NotePicture calls
// it too, with facts made up from its picture. A refusal returns false with what was appended so
// far left in place, which makes the plan unusable; CheckList stops there.
bool TPlan::Note(size_t k, const TJpegFacts& facts, int64_t size, const TEntryExtras& extras,
                 TPdfProgress* progress, std::vector<TEntryWarning>& warnings,
                 TConversionReason& refusal) {
    // A warning goes to the result list and, when there is a listener, is reported at once, so it
    // can arrive before the entry is later refused.
    const auto warn = [&](TPdfWarning warning) {
        warnings.push_back({static_cast<int32_t>(k), warning});
        if (progress != nullptr) {
            progress->EntryWarning(static_cast<int32_t>(k), warning);
        }
    };
    // The date of the first entry alone can date the document; Finish decides whether it is used.
    if (k == 0) {
        firstDate = facts.DateTimeOriginal;
        firstOffset = facts.OffsetTimeOriginal;
    }
    // Upright and without a resolution. These values stand when no facts are kept, as the block
    // below is then skipped and no element is added to entries.
    TPageFacts page{facts.Width, facts.Height, 1, 0, 0};
    if (keepsFacts) {
        TEntry entry;
        if (options.AutoOrient) {
            // An orientation that is missing or invalid leaves the entry at its default and warns,
            // rather than refusing the picture.
            if (facts.OrientationState == TOrientationState::Valid) {
                entry.orientation = facts.Orientation;
            } else {
                warn(facts.OrientationState == TOrientationState::None
                         ? TPdfWarning::NoOrientation
                         : TPdfWarning::InvalidOrientation);
            }
        }
        // The float values are used both for the trial geometry below and for the final one, so
        // rounding cannot make the two disagree.
        entry.xDpi = static_cast<float>(facts.XDpi());
        entry.yDpi = static_cast<float>(facts.YDpi());
        if (options.PageSize == TPageSize::Resolution || options.PageSize == TPageSize::Dpi) {
            // A resolution (the picture's own or the one asked for) that makes a page side
            // too small for a reader counts as none: one pixel per unit. (A picture of
            // fewer pixels is that small as it is.)
            const TPageGeometry sized =
                PageGeometry(options, {facts.Width, facts.Height, 1, entry.xDpi, entry.yDpi});
            // The limit is the smaller of MinPageSide and the shorter picture side, so a picture 2
            // pixels wide is held to at most 2 units and does not lose its resolution merely for
            // being narrow.
            if (std::min(sized.BoxWidth, sized.BoxHeight) <
                std::min<double>(MinPageSide, std::min(facts.Width, facts.Height))) {
                entry.keepPixels = true;
                warn(TPdfWarning::ResolutionIgnored);
            }
        }
        // PDF/A: a CMYK picture only under its own profile (the output intent is RGB);
        // another picture's profile only when it is one that PDF/A allows.
        const bool ownProfile = options.PdfA && facts.Components == 4;
        // This test comes first because a CMYK picture cannot fall back to being written without
        // its profile. One that passes has ordered, fitting pieces, so the branch below embeds
        // them even when ColourProfiles is off.
        if (ownProfile && !ArchivableProfile(facts, extras)) {
            refusal = TConversionReason::CmykWithoutProfile;
            return false;
        }
        if ((options.ColourProfiles || ownProfile) && !facts.IccPieces.empty()) {
            const std::vector<TIccPiece> ordered = facts.ProfilePieces();
            // Pieces may be present and still give no ordered set; the profile is then dropped
            // with a warning and the picture kept.
            if (ordered.empty() || (options.PdfA && !ArchivableProfile(facts, extras))) {
                warn(TPdfWarning::ProfileLeftOut);
            } else {
                // The profile refers to a run in the shared piece list, so its start must be taken
                // before the pieces are pushed. With 5 pieces already held and 3 new ones, it
                // starts at 5 and covers 5 to 7.
                TProfile profile{k, pieces.size(), ordered.size(), 0, facts.Components};
                for (const TIccPiece& piece : ordered) {
                    profile.length += piece.Length;
                    pieces.push_back(piece);
                }
                // The index is the size before the push; swapping these two lines would point one
                // past the profile.
                entry.profile = static_cast<int32_t>(profiles.size());
                profiles.push_back(profile);
                // An ICC-based colour space needs PDF 1.3; a version 4 profile the PDF
                // version that names its ICC version: 4.0 1.5, 4.1 1.6, 4.2 and on 1.7.
                const int needed = facts.IccMajor == 4 ? std::min(5 + facts.IccMinor, 7) : 3;
                // The version is the digit after "1." and can only rise, so the most demanding
                // entry decides. Profile version 4.3 gives min(5 + 3, 7) = 7, hence PDF 1.7.
                version = std::max(version, static_cast<uint8_t>(needed));
            }
        }
        entries.push_back(entry);
        // The final geometry must see the decisions made above, above all keepPixels, which
        // cancels a resolution judged too small.
        page.Orientation = entry.orientation;
        page.XDpi = entry.xDpi;
        page.YDpi = entry.yDpi;
        page.KeepPixels = entry.keepPixels;
    }
    const TPageGeometry geometry = PageGeometry(options, page);
    // A user unit above 1 needs PDF 1.6. In PDF/A mode such a page is refused further down
    // instead.
    if (geometry.UserUnit > 1) {
        version = std::max(version, static_cast<uint8_t>(6));
    }
    int64_t streamLength = size;
    if (options.Strip) {
        // Tested before the lists for kept ranges grow, since without followable segments there is
        // no telling what to keep.
        if (extras.RangesUnfollowable) {
            refusal = TConversionReason::SegmentsUnfollowable;
            return false;
        }
        streamLength = 0;
        // Marks where this entry's ranges start in the shared list; they end where the next
        // entry's start. Entries with 3 and 2 ranges get 0 and 3. An entry without ranges must
        // still push its start, or later entries would shift.
        keptFirst.push_back(static_cast<uint32_t>(kept.size()));
        for (const TByteRange& range : extras.Kept) {
            kept.push_back(range);
            streamLength += range.Length;
        }
        keptLengths.push_back(streamLength);
        keptDigests.push_back(extras.KeptDigest);
    }
    if (options.PdfA) {
        constexpr double MinSide = 3;
        constexpr int64_t MaxInteger = 2'147'483'647;
        if (geometry.UserUnit > 1) {
            refusal = TConversionReason::PageTooLarge;
            return false;
        }
        // A side of exactly 3 units passes. The order of these tests decides which reason is given
        // when several apply.
        if (geometry.BoxWidth < MinSide || geometry.BoxHeight < MinSide) {
            refusal = TConversionReason::PageTooSmall;
            return false;
        }
        if (streamLength > MaxInteger) {
            refusal = TConversionReason::StreamTooLong;
            return false;
        }
        // The space keeps the lengths apart: 12 and 3 give "12 3 ", while 1 and 23 give "1 23 ".
        // FinishArchival derives the document identifier from this text.
        idSeed += std::to_string(streamLength) + ' ';
    }
    return true;
}

// Notes a picture that is not a JPEG by way of Note, then adds what its own format brings. On
// false, either fault is set (too much memory held) or refusal is; the caller tests fault first.
// The picture is moved from at the very end, after acceptance.
bool TPlan::NotePicture(size_t k, TPicture&& picture, TPdfProgress* progress,
                        std::vector<TEntryWarning>& warnings, TConversionReason& refusal,
                        TPictureFault& fault) {
    const auto warn = [&](TPdfWarning warning) {
        warnings.push_back({static_cast<int32_t>(k), warning});
        if (progress != nullptr) {
            progress->EntryWarning(static_cast<int32_t>(k), warning);
        }
    };
    // The limit covers the whole list, not one picture: heldBytes is the sum over the pictures
    // accepted so far. A total that exactly equals the limit passes.
    if (heldBytes + picture.HeldBytes() > MaxHeldBytes) {
        fault = TPictureFault::HeldTooLarge;
        return false;
    }
    // The page as a JPEG of the same size and components would have it; nothing of the file
    // is left out by Strip, as only pixel data is ever copied.
    TJpegFacts facts;
    facts.Width = picture.Width;
    facts.Height = picture.Height;
    facts.Components = picture.Colours;
    facts.ExifXDpi = picture.XDpi;
    facts.ExifYDpi = picture.YDpi;
    const int64_t streamLength = picture.StreamLength();
    // Must run before the profile step below, which changes entries.back() and relies on Note
    // having just added this picture's entry.
    if (!Note(k, facts, streamLength, TEntryExtras{}, progress, warnings, refusal)) {
        return false;
    }
    // Note has tested the length already, but under Strip it sums the kept ranges, and the empty
    // extras passed above give it 0. The real length therefore has to be tested here.
    constexpr int64_t MaxInteger = 2'147'483'647;
    if (options.PdfA && streamLength > MaxInteger) {
        refusal = TConversionReason::StreamTooLong;
        return false;
    }
    if (picture.Rewrite == TRewrite::Interlaced) {
        warn(TPdfWarning::Interlaced);
    } else if (picture.Rewrite == TRewrite::Alpha) {
        warn(TPdfWarning::AlphaSplit);
    }
    if (picture.NotSrgb) {
        warn(TPdfWarning::NotSrgb);
    }
    // The facts handed to Note carry no profile pieces, so the picture's profile is dealt with
    // here. It must match the colour count and be of major version 2 or 4; PDF/A adds its own
    // test.
    if (options.ColourProfiles && picture.Profile.Length > 0) {
        const bool fits =
            picture.ProfileComponents == picture.Colours &&
            (picture.ProfileMajor == 2 || picture.ProfileMajor == 4) &&
            (!options.PdfA ||
             ProfileFitsArchive(picture.ProfileHeader, picture.Colours, picture.ProfileLength));
        if (!fits) {
            warn(TPdfWarning::ProfileLeftOut);
        } else {
            entries.back().profile = static_cast<int32_t>(profiles.size());
            // Piece start and count are 0 because the bytes come from the picture, which the last
            // value marks. The length is that of the range in picture.Profile, whereas the archive
            // test above takes ProfileLength.
            profiles.push_back({k, 0, 0, picture.Profile.Length, picture.Colours, true});
            const int needed =
                picture.ProfileMajor == 4 ? std::min(5 + picture.ProfileMinor, 7) : 3;
            version = std::max(version, static_cast<uint8_t>(needed));
        }
    }
    // A colour key mask needs PDF 1.3, a soft mask 1.4, 16-bit samples 1.5.
    if (!picture.ColourKey.empty()) {
        version = std::max(version, static_cast<uint8_t>(3));
    }
    if (!picture.SoftMask.empty()) {
        version = std::max(version, static_cast<uint8_t>(4));
        // The number of these entries also counts towards the object limit and the number of the
        // first outline object.
        softMaskEntries.push_back(k);
    }
    // Deep samples in the soft mask alone are enough to raise the version.
    if (picture.Bits == 16 || (!picture.SoftMask.empty() && picture.SoftMaskBits == 16)) {
        version = std::max(version, static_cast<uint8_t>(5));
    }
    heldBytes += picture.HeldBytes();
    // Entries skipped since the last picture were JPEGs and get -1. If entry 3 is the first
    // picture, the list becomes -1, -1, -1, 0. JPEGs after the last picture have no element, so a
    // lookup must check the size first.
    pictureOf.resize(k + 1, -1);
    pictureOf[k] = static_cast<int32_t>(pictures.size());
    pictures.push_back(std::move(picture));
    return true;
}

// Settles what concerns the whole document, once the entries are noted: date, version and
// information dictionary. CheckList needs its result before it can number the outline objects.
bool TPlan::Finish(size_t pageCount, TPdfProgress* progress, std::vector<TEntryWarning>& warnings,
                   TConversionReason& refusal) {
    std::string date;
    std::string_view offset; // the picture's own offset from UTC, "+02:00"; empty: none
    // A date given in the options wins over the picture's, and its offset stays empty because the
    // recorded one belongs to the picture's date.
    if (!options.CreationDate.empty()) {
        (void)ParseDate(options.CreationDate, date);
    } else if (options.DateFromExif && !firstDate.empty() &&
               firstDate.find_first_not_of(" :") != std::string::npos) {
        // (A date of blanks is EXIF's own "unknown", no date at all.)
        if (ParseDate(firstDate, date)) {
            offset = firstOffset;
        } else {
            // An unreadable date costs the document its date, not the run. The warning names entry
            // 0, where the date came from.
            warnings.push_back({0, TPdfWarning::InvalidDate});
            if (progress != nullptr) {
                progress->EntryWarning(0, TPdfWarning::InvalidDate);
            }
        }
    }
    // Stands before the PDF/A branch so that both kinds of document get the raised version.
    if (options.PageLabels != TPageLabels::None) {
        version = std::max(version, static_cast<uint8_t>(3)); // page labels need PDF 1.3
    }
    if (options.PdfA) {
        return FinishArchival(pageCount, date, offset, refusal);
    }
    // Without an offset the date is written as parsed; with one, ZonedDates replaces it. The XMP
    // form is discarded, as this branch makes no packet.
    std::string pdfDate = date;
    if (!offset.empty()) {
        // The time the picture was taken, with the offset it recorded: "D:...+02'00'".
        std::string xmpDate;
        (void)ZonedDates(date, pdfDate, xmpDate, offset);
    }
    const std::pair<std::string_view, std::string_view> fields[] = {
        {"/Title ", options.Title},     {"/Author ", options.Author},
        {"/Subject ", options.Subject}, {"/Keywords ", options.Keywords},
        {"/CreationDate ", pdfDate},
    };
    for (const auto& [key, value] : fields) {
        if (!value.empty()) {
            info += std::string(key) + PdfString(value) + "\n";
        }
    }
    // With no field set, info stays empty, and CheckList reads that as no information object when
    // it numbers the outline. The text includes the object's end but not its number.
    if (!info.empty()) {
        info = "<<\n" + info + ">>\nendobj\n";
    }
    return true;
}

// Adds up the ordered pieces, since the archive test wants the length of the whole profile, and
// judges the header kept in extras. Pieces that cannot be ordered count as not archivable.
bool TPlan::ArchivableProfile(const TJpegFacts& facts, const TEntryExtras& extras) {
    const std::vector<TIccPiece> ordered = facts.ProfilePieces();
    int64_t length = 0;
    for (const TIccPiece& piece : ordered) {
        length += piece.Length;
    }
    return !ordered.empty() && ProfileFitsArchive(extras.ProfileHeader, facts.Components, length);
}

// Checks the document-wide PDF/A limits before any output exists, then builds the information
// dictionary, the XMP packet and the identifier, in that order.
bool TPlan::FinishArchival(size_t pageCount, const std::string& date, std::string_view offset,
                           TConversionReason& refusal) {
    // With no profiles, soft masks or outline the count is 3 per page plus 5, so 2,796,200 pages
    // (8,388,605 objects) pass and one more page (8,388,608) is refused. The sum is made in 64
    // bits so that it cannot wrap first.
    constexpr int64_t MaxObject = 8'388'607;
    constexpr size_t MaxStringBytes = 32767;
    if (pageCount == 0) {
        refusal = TConversionReason::NoPages;
        return false;
    }
    // Objects: 3 per page, catalog, page tree, profiles, soft masks, information, XMP, sRGB,
    // outline.
    if (3 * static_cast<int64_t>(pageCount) + 2 + static_cast<int64_t>(profiles.size()) +
            static_cast<int64_t>(softMaskEntries.size()) + 3 +
            OutlineObjectCount(options, static_cast<int64_t>(pageCount)) >
        MaxObject) {
        refusal = TConversionReason::TooManyObjects;
        return false;
    }
    // The converted texts go into both the information dictionary and the XMP packet, which keeps
    // the two in agreement.
    const std::string title = ArchivableText(options.Title);
    const std::string author = ArchivableText(options.Author);
    const std::string subject = ArchivableText(options.Subject);
    const std::string keywords = ArchivableText(options.Keywords);
    std::string pdfDate;
    std::string xmpDate;
    if (!date.empty()) {
        (void)ZonedDates(date, pdfDate, xmpDate, offset);
    }
    constexpr std::string_view Producer = "Pagelark";
    const std::pair<std::string_view, std::string_view> fields[] = {
        {"/Title ", title},       {"/Author ", author},        {"/Subject ", subject},
        {"/Keywords ", keywords}, {"/CreationDate ", pdfDate}, {"/Producer ", Producer},
    };
    for (const auto& [key, value] : fields) {
        if (value.empty()) {
            continue;
        }
        // The limit counts the bytes of the string, not its spelling. "a(b" counts 3 although it
        // is written with a backslash. "Café" becomes 20 hexadecimal digits between brackets, so
        // (22 - 2) / 2 = 10 bytes, the byte order mark included.
        const std::string text = PdfString(value);
        // A literal string holds its characters; a hexadecimal one two digits a byte.
        const size_t bytes = text.front() == '(' ? value.size() : (text.size() - 2) / 2;
        if (bytes > MaxStringBytes) {
            refusal = TConversionReason::TextTooLong;
            return false;
        }
        info += std::string(key) + text + "\n";
    }
    // An empty prefix gives "()", so front() below has a character to read. The length matters
    // only when labels are written.
    const std::string prefix = PdfString(options.LabelPrefix);
    if (options.PageLabels != TPageLabels::None &&
        (prefix.front() == '(' ? options.LabelPrefix.size() : (prefix.size() - 2) / 2) >
            MaxStringBytes) {
        refusal = TConversionReason::TextTooLong;
        return false;
    }
    // No test for empty is needed here, unlike in Finish, as the producer field is never empty.
    info = "<<\n" + info + ">>\nendobj\n";
    xmp = XmpPacket({.Title = title,
                     .Author = author,
                     .Subject = subject,
                     .Keywords = keywords,
                     .Producer = Producer,
                     .Created = xmpDate});
    // Comes last because it takes in the finished packet as well as the stream lengths gathered by
    // Note.
    id = DocumentId(xmp + idSeed);
    return true;
}

// Printable ASCII becomes a literal string, and an empty text becomes "()". Other text becomes
// hexadecimal UTF-16, high byte first, behind the mark FEFF. A byte of 0x80 or more fails the test
// whether char is signed (negative) or unsigned (above 0x7E).
std::string TPlan::PdfString(std::string_view text) {
    const bool plain =
        std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
    if (plain) {
        std::string literal = "(";
        for (char c : text) {
            // An unescaped bracket or backslash could end the literal early or change its meaning.
            if (c == '(' || c == ')' || c == '\\') {
                literal += '\\';
            }
            literal += c;
        }
        return literal + ")";
    }
    std::string hex = "<FEFF";
    // Writes four digits, highest first: 0x20AC gives 2, 0, A, C for shifts 12, 8, 4, 0.
    const auto unit = [&hex](uint32_t value) {
        constexpr std::string_view Digits = "0123456789ABCDEF";
        for (int shift = 12; shift >= 0; shift -= 4) {
            hex += Digits[(value >> shift) & 0xF];
        }
    };
    // The loop has no step of its own: NextCharacter moves i past the character it reads.
    for (size_t i = 0; i < text.size();) {
        const uint32_t code = NextCharacter(text, i);
        if (code >= 0x10000) {
            // Characters beyond 16 bits take a surrogate pair. For U+1F600 the rest is 0xF600: its
            // upper part 0x3D gives D83D, its low ten bits 0x200 give DE00.
            unit(0xD800 + ((code - 0x10000) >> 10));
            unit(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            unit(code);
        }
    }
    return hex + ">";
}

namespace {

// Entry k rejected for `reason`: the outcome says so, and the check pass stops.
bool Reject(TConversionOutcome& outcome, const TImageList& images, size_t k,
            TConversionReason reason, int error, int32_t detail) {
    // The result is false in every case, so that callers can return the call itself. Warnings
    // gathered earlier stay in the outcome.
    outcome.Status = TConversionStatus::EntryRejected;
    outcome.Reason = reason;
    outcome.Entry = static_cast<int32_t>(k);
    outcome.Name = images.At(k);
    outcome.Error = error;
    outcome.Detail = detail;
    return false;
}

// Entry k of a list that takes every format, opened once: a picture other than a JPEG is
// checked by its module and noted (true: accepted; `jpeg` false); a JPEG is probed on the same
// descriptor when the options need no whole walk (`probed`), else left to the JPEG probe
// (`jpeg` true, `probed` false, the file closed).
bool CheckAnyFormat(TFileLayer& files, const TImageList& images, size_t k, const TEntryPlace& entry,
                    TCheckedList& checked, TPlan& plan, TPdfProgress* progress, TJpegFacts& facts,
                    TFileStatus& status, bool& jpeg, TProbeOutcome& probed, int& error,
                    TConversionOutcome& outcome) {
    TFile file(files, files.OpenForReadingAt(entry.Folder, entry.Name, status, entry.KnownRegular));
    if (!file) {
        // errno is saved before further calls can overwrite it.
        error = errno;
        return Reject(outcome, images, k, OpenReason(error, entry.KnownRegular), error, 0);
    }
    std::array<std::byte, SignatureLength> head{};
    const int64_t got = files.ReadAt(file.Fd(), head, 0);
    if (got < 0) {
        error = errno;
        return Reject(outcome, images, k, TConversionReason::Unreadable, error, 0);
    }
    // The format is judged on the bytes actually read, so the zeros that pad a file shorter than
    // the signature take no part.
    const TPictureFormat format = FormatOf(
        std::span(reinterpret_cast<const uint8_t*>(head.data()), static_cast<size_t>(got)));
    if (format == TPictureFormat::Jpeg) {
        jpeg = true;
        if (!plan.WantsRanges() && !plan.WantsProfileHeader()) {
            TProbeReader reader(files, file.Fd(), status.Size);
            probed = WalkJpeg(reader, plan.Wants(k), facts);
            // A walk that ends early may mean a short file or a failed read; the reader's error
            // tells them apart, and 0 stands for the short file.
            error = probed == TProbeOutcome::EndsEarly ? reader.Error() : 0;
        }
        return true;
    }
    if (format != TPictureFormat::Png) {
        return Reject(outcome, images, k, TConversionReason::NotPicture, 0,
                      static_cast<int32_t>(format));
    }
    TPicture picture;
    const TPictureFault fault = CheckPng(files, file.Fd(), status.Size, plan.WalkBuffer(),
                                         {.Profile = plan.Wants(k).Profile}, picture, error);
    // Splits the faults into pictures beyond a size limit and pictures that are damaged or
    // unsupported; the detail keeps the exact fault.
    const auto refuse = [&](TPictureFault why) {
        const bool limit =
            why == TPictureFault::SideTooLarge || why == TPictureFault::DataTooLarge ||
            why == TPictureFault::DecodeTooLarge || why == TPictureFault::HeldTooLarge;
        return Reject(outcome, images, k,
                      limit ? TConversionReason::PictureTooLarge : TConversionReason::BadPicture, 0,
                      static_cast<int32_t>(why));
    };
    // Must precede the general test, which would report a failed read as a bad picture.
    if (fault == TPictureFault::EndsEarly && error != 0) {
        return Reject(outcome, images, k, TConversionReason::Unreadable, error, 0);
    }
    if (fault != TPictureFault::None) {
        return refuse(fault);
    }
    // The sizes are copied out before the picture is moved into the plan below.
    checked.Append({picture.Width, picture.Height, picture.Colours}, status);
    TConversionReason refusal = TConversionReason::None;
    TPictureFault held = TPictureFault::None;
    if (!plan.NotePicture(k, std::move(picture), progress, outcome.Warnings, refusal, held)) {
        if (held != TPictureFault::None) {
            return refuse(held);
        }
        return Reject(outcome, images, k, refusal, 0, 0);
    }
    return true;
}

} // namespace

// Takes one entry from its name to a noted page. With AnyFormat the file is first opened to learn
// its format, which may settle the entry or finish the JPEG probe; otherwise one of the two JPEG
// probes opens it.
bool CheckEntry(TFileLayer& files, const TImageList& images, size_t k, TCheckedList& checked,
                TPlan& plan, TPdfProgress* progress, TJpegFacts& facts,
                TConversionOutcome& outcome) {
    const std::string& path = images.At(k);
    if (path.empty()) {
        return Reject(outcome, images, k, TConversionReason::EmptyName, 0, 0);
    }
    // The probe opens only regular files, so it is also the existence test.
    TFileStatus status;
    TEntryExtras extras;
    int error = 0;
    const TEntryPlace entry = images.PlaceOf(k);
    bool jpeg = false;
    // Unopened doubles as the sign that no probe has been made yet.
    TProbeOutcome early = TProbeOutcome::Unopened;
    if (plan.Options().AnyFormat) {
        // A picture other than a JPEG is checked (and noted) by its module there.
        if (!CheckAnyFormat(files, images, k, entry, checked, plan, progress, facts, status, jpeg,
                            early, error, outcome)) {
            return false;
        }
        // The entry is already in both checked and plan; going on would add it twice.
        if (!jpeg) {
            return true;
        }
    }
    const bool probedAlready = jpeg && early != TProbeOutcome::Unopened;
    // The whole walk is chosen only when kept ranges or the profile header are wanted; Note then
    // finds them in extras.
    const TProbeOutcome probed =
        probedAlready ? early
        : plan.WantsRanges() || plan.WantsProfileHeader()
            ? ProbeJpegWhole(files, entry.Folder, entry.Name, entry.KnownRegular, plan.Wants(k),
                             plan.WantsRanges(), plan.WantsProfileHeader(), plan.WalkBuffer(),
                             facts, status, error, extras)
            : ProbeJpegAt(files, entry.Folder, entry.Name, entry.KnownRegular, plan.Wants(k), facts,
                          status, error);
    if (probed != TProbeOutcome::Accepted) {
        // For an unsupported frame kind the detail packs two values, the precision in the low
        // byte: code 0xC3 with precision 8 gives 0xC308. Other failures report the precision or
        // the number of components.
        const int32_t detail = probed == TProbeOutcome::Precision ? facts.Precision
                               : probed == TProbeOutcome::FrameKind
                                   ? facts.FrameCode << 8 | facts.Precision
                                   : facts.Components;
        return Reject(outcome, images, k, ProbeReason(probed, error, entry.KnownRegular, facts),
                      error, detail);
    }
    checked.Append({facts.Width, facts.Height, facts.Components}, status);
    TConversionReason refusal = TConversionReason::None;
    if (!plan.Note(k, facts, status.Size, extras, progress, outcome.Warnings, refusal)) {
        return Reject(outcome, images, k, refusal, 0, 0);
    }
    return true;
}

// Runs the whole check in an order that matters: entries first, then Finish, then the outline,
// which needs the counts and information text of both. The first failure ends it.
bool CheckList(TFileLayer& files, const TImageList& images, TCheckedList& checked, TPlan& plan,
               TPdfProgress* progress, TConversionOutcome& outcome) {
    const size_t count = images.Count();
    checked.Reserve(count);
    plan.Reserve(count);
    // Keeps k within int32_t for the casts made in the plan and in the outcome.
    const size_t checkable = std::min<size_t>(count, std::numeric_limits<int32_t>::max());
    for (size_t k = 0; k < checkable; ++k) {
        // Fresh for each entry, so that nothing a previous file set can show up in this one.
        TJpegFacts facts;
        if (!CheckEntry(files, images, k, checked, plan, progress, facts, outcome)) {
            return false;
        }
    }
    TConversionReason refusal = TConversionReason::None;
    if (!plan.Finish(checkable, progress, outcome.Warnings, refusal)) {
        // The whole document: refused before the output is opened.
        outcome.Status = TConversionStatus::OutputRefused;
        outcome.Reason = refusal;
        return false;
    }
    // The outline follows every other object.
    const TPdfOptions& options = plan.Options();
    // Page labels alone also call for this step, even without bookmarks.
    if (options.Bookmarks != TBookmarks::None || options.PageLabels != TPageLabels::None) {
        const auto pageCount = static_cast<int64_t>(checkable);
        plan.SetOutline(
            BuildOutline(images, options, pageCount,
                         FirstOutlineObject(pageCount,
                                            static_cast<int64_t>(plan.Profiles().size() +
                                                                 plan.SoftMaskEntries().size()),
                                            !plan.Info().empty(), options.PdfA)));
    }
    // No result code can name an entry beyond the last int32_t.
    if (checkable < count) {
        // Comes after the other checks, so a fault in an earlier entry is reported first. The
        // index named is 2,147,483,647, which still fits.
        return Reject(outcome, images, checkable, TConversionReason::CannotOpen, EOVERFLOW, 0);
    }
    return true;
}
