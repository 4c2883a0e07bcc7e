// WriterFuzzer.cpp - libFuzzer target for the document writer on one- and two-entry lists,
// with a fault from the file system or from another process at a chosen point.
//
// Input layout:
//
//   byte 0    bit 0: two entries; bit 1: the second entry names the first file again;
//             bit 2: an output file exists beforehand; bit 3: the writer may gather files
//             of up to 4096 bytes into its buffer (as over the real layer) instead of
//             copying them;
//             bits 4-7: the fault (TFault)
//   byte 1    n: the call or the entry the fault aims at
//   bytes 2-3 length of the first file (big-endian, clipped to what follows)
//   bytes 4-5 length of the second file (likewise)
//   rest      the first file, the second file, then the bytes a file is replaced with
//
// Properties: the result code is the one the marker walk and the fault call for; a
// written document equals the model and its cross-reference entries point at the
// "N 0 obj" lines; a failure after creation, like a rejection, leaves the output as it
// was (absent, or the older file byte for byte) with nothing beside it; a file rewritten
// before its copy is copied only while it is the same file, of the same size and change
// time, and carries the checked frame header; no descriptor stays open.
#include "FuzzDirectory.h"
#include "FuzzSupport.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace fuzzsupport;

namespace {

enum class TFault {
    None,
    FailWrite,           // write system call n fails
    FailCopy,            // copy system call n fails (copy_file_range or sendfile)
    FailCreate,          // the output cannot be opened
    FailOpen,            // open n of an entry fails (probe or copy)
    FailRead,            // read system call n fails (a probe's, or a gathered copy's)
    ReplaceBeforeCopy,   // entry n's file is rewritten with the third bytes before its copy
    DeleteBeforeCopy,    // entry n's file is removed just before its copy
    LockBeforeCopy,      // another process holds entry n's file for writing
    DirectoryBeforeCopy, // entry n's file is replaced by a directory
    TruncateDuringCopy,  // entry n's file is cut to half once its copy is open and locked
    OutputHeldElsewhere, // another process holds the output file for writing
    Count
};

// An older output, longer than most documents here, so that one which is not emptied
// before writing shows its old tail.
const std::string& Sentinel() {
    static const std::string text = [] {
        std::string lines;
        while (lines.size() < 8000) {
            lines += "an older file that a rejected run must leave alone\n";
        }
        return lines;
    }();
    return text;
}

struct TRun {
    std::vector<std::string> entries;
    std::map<std::string, std::string> contents; // what each file holds now
    TFault fault = TFault::None;
    int n = 0;
    bool outputExisted = false;
};

TScratchDirectory& Scratch() {
    static TScratchDirectory scratch;
    return scratch;
}

void Remove(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::span<const uint8_t> Take(std::span<const uint8_t>& rest, size_t count) {
    count = std::min(count, rest.size());
    std::span<const uint8_t> piece = rest.first(count);
    rest = rest.subspan(count);
    return piece;
}

std::string Text(std::span<const uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

TModelFrame Walk(const std::string& bytes) {
    return WalkMarkers({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

// The output must be exactly as it was before a run that did not create it.
void CheckOutputUntouched(const std::string& output, bool existed, const char* why) {
    if (existed) {
        Check(GetFile(output) == Sentinel(), why, "the older output was changed");
    } else {
        Check(::access(output.c_str(), F_OK) != 0, why, "an output file was created");
    }
}

// No new file of the writer may stay beside the output.
void CheckNothingBeside(const std::string& output) {
    const auto folder = std::filesystem::path(output).parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        Check(entry.path().filename().string().find(".pagelark-") == std::string::npos,
              "a new file was left beside the output", entry.path().string());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) {
        return 0;
    }
    static const std::string first = Scratch().Path("first.jpg");
    static const std::string second = Scratch().Path("second.jpg");
    static const std::string output = Scratch().Path("out.pdf");
    Remove(first);
    Remove(second);
    Remove(output);

    TRun run;
    const uint8_t flags = data[0];
    run.n = data[1];
    run.fault = static_cast<TFault>((flags >> 4) % static_cast<int>(TFault::Count));
    run.outputExisted = (flags & 4) != 0 || run.fault == TFault::OutputHeldElsewhere;
    std::span<const uint8_t> rest(data + 6, size - 6);
    const auto firstBytes = Take(rest, data[2] * 256u + data[3]);
    const auto secondBytes = Take(rest, data[4] * 256u + data[5]);
    const std::string replacement = Text(rest);

    PutSparseFile(first, firstBytes);
    run.entries.push_back(first);
    run.contents[first] = Text(firstBytes);
    if ((flags & 1) != 0) {
        if ((flags & 2) != 0) {
            run.entries.push_back(first);
        } else {
            PutSparseFile(second, secondBytes);
            run.entries.push_back(second);
            run.contents[second] = Text(secondBytes);
        }
    }
    if (run.outputExisted) {
        PutFile(output, {reinterpret_cast<const uint8_t*>(Sentinel().data()), Sentinel().size()});
    }
    const int count = static_cast<int>(run.entries.size());
    const int target = run.n % count; // the entry that a per-entry fault aims at

    // What the validation pass must find, from the marker walk.
    std::vector<TModelFrame> frames;
    std::optional<int> rejected;
    for (int k = 0; k < count && !rejected; ++k) {
        frames.push_back(Walk(run.contents[run.entries[k]]));
        if (!frames.back().accepted) {
            rejected = k;
        }
    }

    // Faults, below the real file layer. Opens of the entries: the probes are opens
    // 1..count, the copies follow in the order of the list.
    TFaultySystem calls;
    TFileLayer files(calls, (flags & 8) != 0 ? 4096 : 0); // files above it are still copied
    int heldFd = -1;
    std::string heldPath;
    bool identityKept = true; // a rewritten entry kept its inode, size and change time
    auto beforeCopyOf = [&](int open) { return open - count - 1; }; // entry or negative
    switch (run.fault) {
    case TFault::None:
    case TFault::Count:
        break;
    case TFault::FailWrite:
        calls.Fail(TPhase::Write, "", EIO, run.n);
        break;
    case TFault::FailCopy:
        calls.Fail(TPhase::Copy, "", EIO, run.n);
        break;
    case TFault::FailCreate:
        // A new output is made unnamed, or under a hidden name, before it takes its name.
        calls.Fail(TPhase::Open, output, EACCES, 1, /*times=*/0);
        calls.Fail(TPhase::Open, "(unnamed)", EACCES, 1, /*times=*/0);
        calls.Fail(TPhase::Open, ".pagelark-", EACCES, 1, /*times=*/0);
        break;
    case TFault::FailOpen:
        calls.Fail(TPhase::Open, ".jpg", EACCES, run.n);
        break;
    case TFault::FailRead:
        calls.Fail(TPhase::Read, "", EIO, run.n);
        break;
    case TFault::ReplaceBeforeCopy:
    case TFault::DeleteBeforeCopy:
    case TFault::LockBeforeCopy:
    case TFault::DirectoryBeforeCopy:
        calls.Before(TPhase::Open, ".jpg", [&](int open) {
            if (beforeCopyOf(open) != target) {
                return;
            }
            const std::string& path = run.entries[target];
            if (run.fault == TFault::ReplaceBeforeCopy) {
                struct stat before {};
                struct stat after {};
                Check(::stat(path.c_str(), &before) == 0, "stat");
                PutSparseFile(path, {reinterpret_cast<const uint8_t*>(replacement.data()),
                                     replacement.size()});
                Check(::stat(path.c_str(), &after) == 0, "stat");
                identityKept = after.st_ino == before.st_ino && after.st_size == before.st_size &&
                               after.st_ctim.tv_sec == before.st_ctim.tv_sec &&
                               after.st_ctim.tv_nsec == before.st_ctim.tv_nsec;
                run.contents[path] = replacement;
            } else if (run.fault == TFault::DeleteBeforeCopy) {
                Remove(path);
            } else if (run.fault == TFault::DirectoryBeforeCopy) {
                Remove(path);
                Check(::mkdir(path.c_str(), 0700) == 0, "mkdir");
            } else {
                heldFd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
                Check(heldFd >= 0 && ::flock(heldFd, LOCK_EX | LOCK_NB) == 0, "lock an entry");
            }
        });
        break;
    case TFault::TruncateDuringCopy:
        // Each open of an entry takes one lock once it has the file's status.
        calls.After(TPhase::Lock, ".jpg", [&](int lock) {
            if (beforeCopyOf(lock) == target && heldPath.empty()) {
                heldPath = run.entries[target];
                Check(::truncate(heldPath.c_str(),
                                 static_cast<off_t>(run.contents[heldPath].size() / 2)) == 0,
                      "truncate");
            }
        });
        break;
    case TFault::OutputHeldElsewhere:
        heldFd = ::open(output.c_str(), O_RDWR | O_CLOEXEC);
        Check(heldFd >= 0 && ::flock(heldFd, LOCK_EX | LOCK_NB) == 0, "lock the output");
        break;
    }

    const int descriptorsBefore = OpenDescriptorCount() - (heldFd >= 0 ? 1 : 0);
    const int32_t result = CreatePdfFromImagesOn(files, run.entries, output);
    if (heldFd >= 0) {
        ::close(heldFd);
    }
    Check(calls.OpenDescriptors() == 0, "the writer left a file open");
    Check(OpenDescriptorCount() == descriptorsBefore, "descriptors differ after the run");

    // Validation: the first rejected entry, or one whose probe the fault made fail.
    if (run.fault == TFault::FailOpen && run.n >= 1 && run.n <= count &&
        (!rejected || run.n - 1 < *rejected)) {
        rejected = run.n - 1;
    }
    if (run.fault == TFault::FailRead && run.n >= 1 && result >= 0 &&
        (!rejected || result < *rejected)) {
        Check(calls.Count(TPhase::Read) >= run.n, "a probe rejected a file that the walk accepts");
        rejected = result;
    }
    if (rejected) {
        Check(result == *rejected, "wrong rejected index", std::to_string(result));
        CheckOutputUntouched(output, run.outputExisted, "rejected run");
        return 0;
    }
    if (run.fault == TFault::FailCreate || run.fault == TFault::OutputHeldElsewhere) {
        Check(result == PdfNoOutput, "output not creatable", std::to_string(result));
        CheckOutputUntouched(output, run.outputExisted, "output not creatable");
        return 0;
    }

    // Writing: the model with the bytes that each copy finds, or a failure that leaves
    // the output as it was.
    std::vector<TModelPage> pages;
    for (int k = 0; k < count; ++k) {
        pages.push_back({frames[k], run.contents[run.entries[k]]});
    }
    if (run.fault == TFault::ReplaceBeforeCopy && count == 2 && run.entries[0] == run.entries[1] &&
        target == 1) {
        pages[0].bytes = Text(firstBytes); // copied before the file was rewritten
    }
    bool failed = false;
    switch (run.fault) {
    case TFault::FailWrite:
        failed = run.n >= 1 && calls.Count(TPhase::Write) >= run.n;
        break;
    case TFault::FailCopy:
        failed = run.n >= 1 && calls.Count(TPhase::Copy) >= run.n;
        break;
    case TFault::FailRead:
        // A probe's failed read rejects its entry (above); a copy's fails the run.
        failed = result == PdfFailedWriting;
        Check(!failed || (run.n >= 1 && calls.Count(TPhase::Read) >= run.n), "-3 without a fault");
        break;
    case TFault::FailOpen:
        failed = run.n > count && run.n <= 2 * count;
        break;
    case TFault::DeleteBeforeCopy:
    case TFault::LockBeforeCopy:
    case TFault::DirectoryBeforeCopy:
    case TFault::TruncateDuringCopy:
        failed = true;
        break;
    case TFault::ReplaceBeforeCopy: {
        // Rewritten: refused at the copy's open unless it is the same file with the same
        // size and change time (a rewrite within one tick of the kernel's clock), and then
        // copied only with the same frame header.
        const TModelFrame now = Walk(replacement);
        const TModelFrame& then = frames[target];
        failed = !identityKept || !now.accepted || now.width != then.width ||
                 now.height != then.height || now.cmyk != then.cmyk;
        break;
    }
    default:
        break;
    }
    if (failed) {
        Check(result == PdfFailedWriting, "failure after creation", std::to_string(result));
        CheckOutputUntouched(output, run.outputExisted, "failed run");
        CheckNothingBeside(output);
        return 0;
    }
    Check(result == PdfWritten, "complete run", std::to_string(result));
    const std::string doc = GetFile(output);
    const std::string xref = CheckCrossReferences(doc);
    Check(xref.empty(), "cross-reference table", xref);
    Check(doc == ModelDocument(pages), "document differs from the model");
    CheckNothingBeside(output);
    return 0;
}
