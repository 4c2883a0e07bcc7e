// PageList.h - plkc's image list: files named one by one and the files of folders, held in
// one buffer so that a list of hundreds of thousands of entries stays small. Each folder
// read stays open, and its entries are opened in it (openat), so that the pictures read are
// those of the folder that was listed, whatever is renamed or linked at its path later.
#pragma once

#include "ImageList.h"
#include "PageOrder.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What adding a folder or a list came to.
enum class TAddResult {
    Added,
    FolderUnreadable, // a folder could not be opened or read to its end; FailedName names it
    ListUnreadable,   // the list could not be read; FailedError tells why
    ListHasNul,       // a list read by lines holds a NUL byte: its names end with NUL bytes
};

// Length of the character that starts name[i]: a whole UTF-8 sequence where one stands
// there, else a single byte. A mask's "?" takes one such character.
size_t CharacterLength(std::string_view name, size_t i);

// True when `name` matches `mask` ("*" any run, "?" one character), ignoring ASCII case.
bool MatchesMask(std::string_view name, std::string_view mask);

class TFileLayer;

class TPageList final : public TImageList {
  public:
    // Folders are opened and read through `files` (the real file system by default).
    TPageList();
    explicit TPageList(TFileLayer& files);
    ~TPageList() override;
    TPageList(const TPageList&) = delete;
    TPageList& operator=(const TPageList&) = delete;

    // The three-argument form: every entry of `folder` whose name matches `mask`, "." and
    // ".." and sub-directories included, each as folder + "/" + name (a folder ending in "/"
    // gives "//"), in `order`. False, with nothing added, when the folder cannot be opened
    // or read to its end.
    [[nodiscard]] bool AddMatching(const std::string& folder, const std::string& mask,
                                   TSortOrder order);

    // The .jpg, .jpeg and .png files of `folder` (ASCII case ignored) that are regular
    // files or links to them, each as folder + "/" + name (one "/" only), in `order`.
    // Sub-folders, FIFOs and devices are left out; a link to nothing (or a loop of links) is
    // kept, so that the writer names it with its reason. False, with nothing added, when the
    // folder cannot be opened or read to its end.
    [[nodiscard]] bool AddJpegFiles(const std::string& folder, TSortOrder order);

    // A name of the file form: a folder (or a link to one) gives its picture files
    // (AddJpegFiles); anything else, a missing name too, is one entry as given, which the
    // writer checks.
    [[nodiscard]] TAddResult AddNamed(const std::string& name, TSortOrder order);

    // Every name of the list that `fd` reads to its end, through AddNamed: one a line
    // (a final line without a line break counts; a carriage return before the line break is
    // dropped, as lists saved by plkw have one), or with `nullSeparated` each ended by a
    // NUL byte (a line break is then part of a name). Empty names are skipped. A list read
    // by lines that holds a NUL byte is refused (ListHasNul) where the byte is met: no name
    // can hold one, so the list was written to be read with `nullSeparated`.
    [[nodiscard]] TAddResult AddListed(int fd, bool nullSeparated, TSortOrder order);

    // The folder that AddNamed or AddListed could not read, and why (an errno value; also
    // for a list that could not be read).
    const std::string& FailedName() const { return failedName; }
    int FailedError() const { return failedError; }
    // The folders that AddNamed listed, as named, in the order listed.
    const std::vector<std::string>& ListedFolders() const { return listedFolders; }

    size_t Count() const override { return starts.size(); }
    // The entry as a path; valid until the next call.
    const std::string& At(size_t index) const override;
    bool IsKnownRegularFile(size_t index) const override { return names[starts[index]] != 0; }
    // An entry of a folder: its name in that folder, kept open since the listing.
    TEntryPlace PlaceOf(size_t index) const override;

  private:
    // Entries from First on (up to the next run) are names in the folder Prefix gives, or
    // whole paths when Prefix is NoPrefix.
    struct TRun {
        size_t First = 0;
        uint32_t Prefix = 0;
    };
    static constexpr uint32_t NoPrefix = UINT32_MAX;

    template <class Keep>
    bool AddFolder(const std::string& folder, std::string prefix, TSortOrder order, Keep keep);
    void Append(std::string_view name, bool regular);
    void StartRun(uint32_t prefix);
    const TRun& RunOf(size_t index) const;
    std::string_view Name(uint32_t start) const;

    //   names:  per entry, a byte that is 1 when the entry is known to be a regular file (a
    //           listing said so, not a link), the name's bytes, and a NUL byte
    //   starts: where each entry begins in `names`, in page order
    std::string names;
    std::vector<uint32_t> starts;
    std::vector<std::string> prefixes; // a folder and its "/"
    std::vector<int> folders;          // per prefix, the folder as it was listed (open)
    TFileLayer& files;
    std::vector<TRun> runs;
    std::string failedName;
    int failedError = 0;
    std::vector<std::string> listedFolders;
    mutable std::string path; // what At() gave last
};
