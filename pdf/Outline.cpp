// Outline.cpp - the outline's objects and the page labels, as text.
#include "Outline.h"

#include "CheckPass.h"
#include "PdfObjects.h"

#include <charconv>

namespace {

std::string Number(int64_t value) {
    std::array<char, MaxNumberLength> digits;
    return {digits.data(), std::to_chars(digits.begin(), digits.end(), value).ptr};
}

std::string Reference(int64_t object) {
    return Number(object) + " 0 R";
}

// The page label style's name in a /PageLabels dictionary.
std::string_view StyleName(TPageLabels style) {
    switch (style) {
    case TPageLabels::Decimal:
        return "/D";
    case TPageLabels::Roman:
        return "/r";
    case TPageLabels::UpperRoman:
        return "/R";
    case TPageLabels::Letters:
        return "/a";
    case TPageLabels::UpperLetters:
        return "/A";
    case TPageLabels::File:
    case TPageLabels::None:
        break;
    }
    return {};
}

// The catalog's /PageLabels: one range from the first page, its style, prefix and start;
// or for File a range per page whose label is only its prefix, the file's name.
//   "/PageLabels << /Nums [ 0 << /S /r /P (prefix) /St 3 >> ] >>\n"
//   "/PageLabels << /Nums [ 0 << /P (a) >> 1 << /P (b) >> ] >>\n"
std::string PageLabelsEntry(const TImageList& images, const TPdfOptions& options,
                            int64_t pageCount) {
    if (options.PageLabels == TPageLabels::File) {
        std::string text = "/PageLabels << /Nums [";
        for (int64_t k = 0; k < pageCount; ++k) {
            std::string label = options.LabelPrefix;
            label += OutlineTitle(images.At(static_cast<size_t>(k)));
            text += ' ';
            text += Number(k);
            text += " << /P ";
            text += TPlan::PdfString(label);
            text += " >>";
        }
        return text + " ] >>\n";
    }
    std::string text = "/PageLabels << /Nums [ 0 << /S ";
    text += StyleName(options.PageLabels);
    if (!options.LabelPrefix.empty()) {
        text += " /P " + TPlan::PdfString(options.LabelPrefix);
    }
    if (options.LabelStart != 1) {
        text += " /St " + Number(options.LabelStart);
    }
    return text + " >> ] >>\n";
}

} // namespace

int64_t FirstOutlineObject(int64_t pageCount, int64_t profileCount, bool hasInfo, bool pdfA) {
    return FirstExtraObject(pageCount) + profileCount + (hasInfo ? 1 : 0) + (pdfA ? 2 : 0);
}

int64_t OutlineObjectCount(const TPdfOptions& options, int64_t pageCount) {
    return options.Bookmarks == TBookmarks::None || pageCount == 0 ? 0 : pageCount + 1;
}

std::string_view OutlineTitle(std::string_view path) {
    const size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && dot > 0) {
        name = name.substr(0, dot);
    }
    return name;
}

TOutline BuildOutline(const TImageList& images, const TPdfOptions& options, int64_t pageCount,
                      int64_t first) {
    TOutline outline;
    if (OutlineObjectCount(options, pageCount) > 0) {
        // The root, then the items as siblings in page order, each showing its page at the
        // zoom the reader has (null: left, top and zoom unchanged).
        outline.Catalog = "/Outlines " + Reference(first) + "\n";
        if (options.ShowBookmarks) {
            outline.Catalog += "/PageMode /UseOutlines\n";
        }
        outline.Objects.reserve(static_cast<size_t>(pageCount) + 1);
        outline.Objects.push_back(Number(first) + " 0 obj\n<< /Type /Outlines /First " +
                                  Reference(first + 1) + " /Last " + Reference(first + pageCount) +
                                  " /Count " + Number(pageCount) + " >>\nendobj\n");
        for (int64_t k = 0; k < pageCount; ++k) {
            const int64_t item = first + 1 + k;
            std::string text = Number(item) + " 0 obj\n<< /Title " +
                               TPlan::PdfString(OutlineTitle(images.At(static_cast<size_t>(k)))) +
                               " /Parent " + Reference(first);
            if (k > 0) {
                text += " /Prev " + Reference(item - 1);
            }
            if (k + 1 < pageCount) {
                text += " /Next " + Reference(item + 1);
            }
            text += " /Dest [ " + Reference(3 + k) + " /XYZ null null null ] >>\nendobj\n";
            outline.Objects.push_back(std::move(text));
        }
    }
    if (options.PageLabels != TPageLabels::None && pageCount > 0) {
        outline.Catalog += PageLabelsEntry(images, options, pageCount);
    }
    return outline;
}
