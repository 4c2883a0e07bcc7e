// ReasonTexts.cpp - the window's words for the core's reasons and warnings.
#include "export/ReasonTexts.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstring>

namespace {

// `text`, then ": " and the errno's own text when there is one, as the core words it.
QString WithError(const QString& text, int error) {
    // An errno of 0 means that no system error came with the reason, so the text stands alone.
    if (error == 0) {
        return text;
    }
    // strerror answers in the locale's encoding, hence fromLocal8Bit, and its buffer may be reused
    // by a later call, so the text is copied into a QString at once. With ENOENT, "cannot be
    // opened" becomes "cannot be opened: No such file or directory".
    return text + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
}

// The core's text for a reason these texts do not know (a reason newer than this table):
// English is better than nothing.
QString CoreText(const TConversionOutcome& outcome) {
    // Unlike the texts below, this one does not pass through translate, so it stays in English
    // even when a translation is installed.
    return QString::fromStdString(Describe(outcome));
}

// CheckPdfOptions' texts for the page options, marked for the translations; its PDF/A texts
// are the reasons' own (RefusalText).
constexpr const char* RuleTexts[] = {
    QT_TRANSLATE_NOOP("TConversion", "the paper's sides must be at least 3 points"),
    QT_TRANSLATE_NOOP("TConversion", "the paper's sides must be at most 200 inches"),
    QT_TRANSLATE_NOOP("TConversion", "the margin leaves less than 1 point for the picture"),
    QT_TRANSLATE_NOOP("TConversion", "the resolution must be from 1 to 1000000 dots per inch"),
};

// What is wrong with a damaged picture, or which limit it passes: the core's Detail of
// BadPicture and PictureTooLarge, in the order of its picture faults (the core's
// TPictureFault; 0 is none, a damaged picture as any number past the table).
QString PictureFaultText(int32_t fault) {
    // The cases are bare numbers that must keep step with the core's enumeration: a fault inserted
    // there in the middle would shift the texts here without any compile error. Each text is a
    // whole literal inside its translate call, because Qt's lupdate tool collects literals and
    // cannot follow a variable.
    switch (fault) {
    case 1:
        return QCoreApplication::translate("TConversion",
                                           "a damaged PNG file: its header is invalid");
    case 2:
        return QCoreApplication::translate("TConversion",
                                           "a damaged PNG file: a chunk's checksum is wrong");
    case 3:
        return QCoreApplication::translate("TConversion",
                                           "a damaged PNG file: it ends before its end chunk");
    case 4:
        return QCoreApplication::translate("TConversion",
                                           "a damaged PNG file: its palette is missing or invalid");
    case 5:
        return QCoreApplication::translate("TConversion",
                                           "a damaged PNG file: its chunks are out of order");
    case 6:
        return QCoreApplication::translate(
            "TConversion", "a PNG file with a critical chunk that this program does not know");
    case 7:
        return QCoreApplication::translate(
            "TConversion", "a damaged PNG file: its compressed pixel data is corrupt");
    case 8:
        return QCoreApplication::translate(
            "TConversion", "a damaged PNG file: its compressed pixel data ends early");
    case 9:
        return QCoreApplication::translate(
            "TConversion", "a damaged PNG file: its pixel data decompresses to the wrong length");
    case 10:
        return QCoreApplication::translate("TConversion",
                                           "a damaged PNG file: it cannot be decoded");
    // From here to 14 the texts name a limit that the picture passes, not damage. The figures are
    // part of the words and are not taken from the core's constants, so a changed limit needs a
    // new text here, in Describe and in the translations.
    case 11:
        return QCoreApplication::translate("TConversion", "more than 65,535 pixels wide or high");
    case 12:
        return QCoreApplication::translate("TConversion",
                                           "its pixel data would take more than 1 GiB");
    case 13:
        return QCoreApplication::translate(
            "TConversion",
            "an interlaced picture of more than 256 MiB of pixel data cannot be re-encoded");
    case 14:
        return QCoreApplication::translate(
            "TConversion", "the re-encoded pictures would take more than 2 GiB of memory");
    // Takes 0, negative numbers and those above 14, so a fault added to the core at the end still
    // gets a true, if general, message.
    default:
        return QCoreApplication::translate("TConversion", "a damaged picture");
    }
}

} // namespace

// One message per text of Describe, in its order; each reads after the entry's or the
// output's name ("a.jpg: locked by another run").
QString ReasonText(const TConversionOutcome& outcome) {
    using R = TConversionReason;
    // Every case returns, so only a reason without a case gets past the switch. There is no
    // default on purpose of that fallback: compilers that check enum switches can then point out a
    // reason that was added to the core but not here.
    switch (outcome.Reason) {
    // A run that was stopped and one that succeeded both carry no reason, so Status has to tell
    // them apart. The lines that begin with a colon are notes lupdate hands to the translators;
    // they must stay directly before their translate call.
    case R::None:
        return outcome.Status == TConversionStatus::Cancelled
                   //: An export's outcome: stopped by the user.
                   ? QCoreApplication::translate("TConversion", "cancelled")
                   //: An export's outcome: the document is complete.
                   : QCoreApplication::translate("TConversion", "written");
    case R::EmptyName:
        return QCoreApplication::translate("TConversion", "an empty name");
    case R::CannotOpen:
        return WithError(QCoreApplication::translate("TConversion", "cannot be opened"),
                         outcome.Error);
    case R::NotRegularFile:
        return QCoreApplication::translate("TConversion", "not a regular file");
    case R::Locked:
    // An entry and the output share this text, since the name put before it already says which of
    // the two is locked.
    case R::TargetLocked:
        return QCoreApplication::translate("TConversion", "locked by another run");
    case R::NotJpeg:
        return QCoreApplication::translate("TConversion",
                                           "not a JPEG file (it does not begin with FF D8)");
    case R::NoFrameHeader:
        return QCoreApplication::translate("TConversion",
                                           "no baseline or progressive frame header");
    case R::FrameKind:
        // The frame kinds are JPEG's own terms, as the standard names them.
        return QString::fromStdString(Describe(outcome));
    case R::EndsEarly:
        return QCoreApplication::translate("TConversion", "ends before its frame header");
    case R::Unreadable:
        return WithError(QCoreApplication::translate("TConversion", "cannot be read"),
                         outcome.Error);
    // Detail has no fixed meaning; the reason decides how to read it. Here it is the number of
    // bits per sample: 12 gives "12-bit samples; only 8-bit JPEGs can be placed". The number is
    // filled in after the translation, so the lookup sees one constant text and a translator may
    // move the %1.
    case R::Precision:
        return QCoreApplication::translate("TConversion",
                                           "%1-bit samples; only 8-bit JPEGs can be placed")
            .arg(outcome.Detail);
    case R::GreyNotAccepted:
        return QCoreApplication::translate(
            "TConversion",
            "greyscale (1 component); placed only when greyscale JPEGs are accepted");
    // Here Detail is the number of components: 2 gives "2 colour components; only 3 (RGB), 4
    // (CMYK) or 1 (greyscale) can be placed".
    case R::Components:
        return QCoreApplication::translate("TConversion",
                                           "%1 colour components; only 3 (RGB), 4 (CMYK) or 1 "
                                           "(greyscale) can be placed")
            .arg(outcome.Detail);
    case R::ZeroSize:
        return QCoreApplication::translate("TConversion",
                                           "its frame header gives a width or height of 0");
    case R::Changed:
        return QCoreApplication::translate("TConversion", "changed since it was checked");
    case R::NotPicture:
        // Here Detail is a picture format, compared as a plain number, so it must follow the
        // core's enumeration. Any format other than 2 gets the general text.
        return outcome.Detail == 2 // the core's TPictureFormat::Gif
                   ? QCoreApplication::translate(
                         "TConversion", "a GIF file; only JPEG and PNG files can be placed")
                   : QCoreApplication::translate("TConversion", "not a JPEG or PNG file");
    // Both reasons number their faults from one table, so one function words them; the text
    // depends on Detail alone and not on which of the two reasons came.
    case R::BadPicture:
    case R::PictureTooLarge:
        return PictureFaultText(outcome.Detail);
    case R::NoOutputPath:
        return QCoreApplication::translate("TConversion", "no output file given");
    case R::TargetIsEntry:
        //: Said of the target PDF: it is one of the pictures of the list.
        return QCoreApplication::translate("TConversion", "is one of the pictures");
    case R::TargetIsList:
        return QCoreApplication::translate("TConversion", "is a list of names being read");
    case R::TargetIsFolder:
        return QCoreApplication::translate("TConversion", "is a folder");
    case R::TargetReplaced:
        return QCoreApplication::translate(
            "TConversion", "was replaced by another file while it was being opened");
    case R::CannotCreate:
        return WithError(QCoreApplication::translate("TConversion", "cannot be written"),
                         outcome.Error);
    // An entry of the cross-reference table gives an object's byte offset in ten decimal digits,
    // so 9,999,999,999 is the last offset it can hold.
    case R::DocumentTooLarge:
        return QCoreApplication::translate("TConversion",
                                           "the document would pass 9,999,999,999 bytes, more "
                                           "than a PDF's cross-reference table can address");
    case R::NoSpace:
        // Two system errors share this reason, and errno picks the words. The system's own text is
        // not added, because it would only say the same again.
        return outcome.Error == EDQUOT
                   ? QCoreApplication::translate("TConversion", "disk quota exceeded")
                   : QCoreApplication::translate("TConversion", "no space left on the device");
    case R::ReaderGone:
        return QCoreApplication::translate("TConversion", "the reader went away");
    case R::CannotWrite:
        return WithError(QCoreApplication::translate("TConversion", "a write failed"),
                         outcome.Error);
    case R::CannotFinish:
        return WithError(QCoreApplication::translate("TConversion", "could not be completed"),
                         outcome.Error);
    // The pieces of a split literal are joined by the compiler before translate sees them. The
    // joined text is the lookup key, so a changed space or comma here loses the translation until
    // the translation files are updated too.
    case R::TargetTaken:
        return QCoreApplication::translate(
            "TConversion", "was moved or replaced by another file while the document was "
                           "written; what is at its name now was left as it is");
    case R::NoMemory:
        return QCoreApplication::translate("TConversion", "not enough memory");
    case R::SegmentsUnfollowable:
        return QCoreApplication::translate("TConversion",
                                           "its segments cannot be followed to its end, so its "
                                           "metadata cannot be left out");
    case R::CmykWithoutProfile:
        return QCoreApplication::translate(
            "TConversion", "a CMYK picture needs its own usable colour profile in PDF/A");
    case R::PageTooSmall:
        return QCoreApplication::translate("TConversion",
                                           "a page side below 3 units is not allowed in PDF/A");
    // At the usual 72 units to the inch, 14,400 units are 200 inches, the same bound as in the
    // rule for the paper's sides above.
    case R::PageTooLarge:
        return QCoreApplication::translate(
            "TConversion", "a page side above 14,400 units is not allowed in PDF/A");
    case R::StreamTooLong:
        return QCoreApplication::translate("TConversion",
                                           "a picture of 2 GiB or more is not allowed in PDF/A");
    case R::NoPages:
        return QCoreApplication::translate("TConversion",
                                           "a PDF/A document needs at least one page");
    case R::TooManyObjects:
        return QCoreApplication::translate("TConversion",
                                           "more than 8,388,607 objects are not allowed in PDF/A");
    case R::TextTooLong:
        return QCoreApplication::translate(
            "TConversion",
            "a document information text or page label prefix above 32,767 bytes is not allowed "
            "in PDF/A");
    }
    // Reached only by a reason that has no case above.
    return CoreText(outcome);
}

// The English text itself is the key here, as the core gives no number for a broken rule. Words
// changed in CheckPdfOptions must be changed in RuleTexts as well, or the window falls back to
// English for that rule.
QString RuleText(const std::string& why) {
    for (const char* text : RuleTexts) {
        // A std::string against a char pointer compares the characters, not the addresses. The
        // whole text must match, including case and spaces.
        if (why == text) {
            // The text comes from a variable, which lupdate cannot read; the marks in RuleTexts
            // put it into the translation files. The context must be the same in both places, or
            // the lookup finds nothing.
            return QCoreApplication::translate("TConversion", text);
        }
    }
    // A reason from elsewhere, such as one of a parser, is passed on unchanged and never dropped.
    return QString::fromStdString(why);
}

QString WarningText(TPdfWarning warning) {
    // Built like the switch in ReasonText: every case returns and there is no default, so a
    // warning without a text here goes on to Describe.
    switch (warning) {
    case TPdfWarning::NoOrientation:
        return QCoreApplication::translate("TConversion", "no EXIF orientation; placed as stored");
    case TPdfWarning::InvalidOrientation:
        return QCoreApplication::translate("TConversion",
                                           "invalid EXIF orientation; placed as stored");
    case TPdfWarning::ProfileLeftOut:
        return QCoreApplication::translate(
            "TConversion", "embedded colour profile does not fit the picture; left out");
    // For example, a side of 100 pixels at 3,000 dots per inch would be 100 / 3,000 x 72 = 2.4
    // points, below the least side of 3; at one pixel per point it is 100 points.
    case TPdfWarning::ResolutionIgnored:
        return QCoreApplication::translate("TConversion",
                                           "its resolution would make the page smaller than 3 "
                                           "points; one pixel per point");
    case TPdfWarning::InvalidDate:
        return QCoreApplication::translate("TConversion",
                                           "invalid EXIF date; no creation date written");
    case TPdfWarning::Interlaced:
        return QCoreApplication::translate(
            "TConversion", "interlaced PNG; de-interlaced and compressed again without loss");
    case TPdfWarning::AlphaSplit:
        return QCoreApplication::translate("TConversion",
                                           "PNG with an alpha channel; colour and transparency "
                                           "compressed again apart without loss");
    case TPdfWarning::NotSrgb:
        return QCoreApplication::translate(
            "TConversion",
            "declares colours other than sRGB and has no colour profile; placed as stored");
    }
    // The core's English words for a warning that has no case above, just as CoreText gives them
    // for a reason.
    return QString::fromStdString(Describe(warning));
}
