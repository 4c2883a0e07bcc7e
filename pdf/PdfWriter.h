// PdfWriter.h - the buffered output of one document: object text gathered and written in
// large pieces, JPEG files copied from file to file, and the first failure kept with its
// reason.
#pragma once

#include "CheckPass.h"
#include "Conversion.h"
#include "FileIo.h"
#include "JpegSegments.h"
#include "PdfObjects.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

constexpr size_t OutputBufferSize = 256 * 1024; // object text (and small files) per write

// Why a run ended early, as the writer learnt it: the first failure counts.
struct TFailure {
    TConversionReason reason = TConversionReason::None;
    int error = 0;
    bool entry = false; // the entry being copied caused it, not the output
};

// The output with its logical position. Object text, and small JPEG files where the
// file layer allows it, are gathered in a buffer and written in large pieces; other JPEG
// files go straight from file to file. The position counts buffered bytes too, so it is the
// offset at which the next byte will stand. After the first failure (or a request to stop)
// nothing more is written; Ok() tells. Everything it needs is allocated when it is made,
// before the output exists; an output that is not finished is discarded.
class TPdfWriter {
  public:
    TPdfWriter(TFileLayer& files, TPdfProgress* progress)
        : files(files), progress(progress), buffer(new char[OutputBufferSize]) {}
    TPdfWriter(const TPdfWriter&) = delete;
    TPdfWriter& operator=(const TPdfWriter&) = delete;
    ~TPdfWriter() { Discard(); }

    // Creates the output (TFileLayer::CreateOutput), refusing a file that `refuse` names.
    // False: nothing was created or changed. While a write waits for a pipe's reader, the
    // observer is asked whether to stop.
    bool Create(const std::string& path, const std::function<bool(const TFileStatus&)>& refuse);

    // Takes the open descriptor `fd` as the output (TFileLayer::AdoptOutput), refusing a
    // file that `refuse` names. False: `fd` is closed and nothing was written.
    bool Adopt(int fd, const std::function<bool(const TFileStatus&)>& refuse);

    // Writes what is buffered, then closes and puts the output in place. False when any
    // of that failed; the output is discarded then.
    bool Finish();

    // Ends a run that did not finish. An output written in place keeps what was written
    // before a failure; a new file is removed.
    void Discard();

    int64_t Position() const { return position; }
    bool Ok() const { return !failed; }
    // True when the run failed because of the entry being copied, not of the output.
    bool EntryFailed() const { return entryFailed; }
    // Why the run failed (or why the output could not be made: errno in `error`).
    const TFailure& Failure() const { return failure; }
    // Ends the run because the entry being copied cannot be copied, for `reason`.
    bool FailEntry(TConversionReason reason, int error = 0) {
        Note(reason, error, /*entry=*/true);
        failed = true;
        entryFailed = true;
        return false;
    }
    // Ends the run because an object would start past what the cross-reference field holds.
    bool FailTooLarge() {
        Note(TConversionReason::DocumentTooLarge, 0);
        failed = true;
        return false;
    }
    bool Cancelled() const { return cancelled; }

    void Text(std::string_view text) {
        if (Room(text.size())) {
            std::memcpy(buffer.get() + used, text.data(), text.size());
            Advance(text.size());
        }
    }

    void Number(int64_t value) {
        if (Room(MaxNumberLength)) {
            char* end =
                std::to_chars(buffer.get() + used, buffer.get() + used + MaxNumberLength, value)
                    .ptr;
            Advance(static_cast<size_t>(end - (buffer.get() + used)));
        }
    }

    void Real(double value) {
        if (Room(MaxNumberLength + 6)) {
            Advance(FormatReal(value, buffer.get() + used));
        }
    }

    // Exactly 10 decimal digits with leading zeros; the caller keeps value in range.
    void XrefEntry(int64_t value) {
        constexpr std::string_view Tail = " 00000 n \n";
        if (Room(10 + Tail.size())) {
            char* digits = buffer.get() + used;
            for (size_t i = 10; i-- > 0; value /= 10) {
                digits[i] = static_cast<char>('0' + value % 10);
            }
            std::memcpy(digits + 10, Tail.data(), Tail.size());
            Advance(10 + Tail.size());
        }
    }

    // Appends the `count` bytes of `in` from its start, once they are seen to begin with
    // the frame header `frame` still: read into the buffer when the layer prefers that for
    // a file this small (the header is then checked in the bytes read), else checked by a
    // read of the file's first bytes and copied from file to file.
    bool Copy(int in, int64_t count, const TFrame& frame);

    // Appends the `ranges` of `in` (`total` bytes in all, the first range from its start; a
    // literal range's word as it is) as a stripped copy, checked as it is made (TStripCheck
    // with the walk's `digest` and the checked `frame`) on the very bytes that go out: read
    // through the buffer, never from file to file. Ends the run as Changed when the bytes no
    // longer hold what the check pass found (a marker, a length, metadata, a marker in scan
    // data, another frame, something after the end marker); no byte of the copy from the
    // first one that breaks the rules (and of the marker it belongs to) reaches the output.
    bool CopyRanges(int in, std::span<const TByteRange> ranges, int64_t total, const TFrame& frame,
                    uint64_t digest);

    // Appends bytes held in memory, of any length: through the buffer when they fit it, else
    // written as they are once the buffer is written.
    void Data(std::string_view bytes);

    // Appends the `ranges` of `in` (`total` bytes in all) read through the buffer, once their
    // CRC-32 is seen to be `crc` still (zlib's crc32): bytes that are not those that the check
    // pass read end the run (Changed) before the copy is complete.
    bool CopyVerified(int in, std::span<const TByteRange> ranges, int64_t total, uint32_t crc);

    // Writes what the buffer holds.
    bool Flush();

    // Asks the observer, if any; true (and nothing more is written) when it wants to stop.
    bool StopRequested();

    // Tells the observer, if any, that entry k failed, when it was the entry's fault.
    void TellEntryFailed(int64_t k) const {
        if (progress != nullptr && entryFailed) {
            progress->EntryFailed(static_cast<int32_t>(k));
        }
    }

    // Tells the observer, if any, that `pagesDone` of `pageCount` pages are written.
    void PageDone(int64_t pagesDone, int64_t pageCount, int64_t bytesTotal) const {
        if (progress != nullptr) {
            progress->PageDone(static_cast<int32_t>(pagesDone), static_cast<int32_t>(pageCount),
                               copied, bytesTotal);
        }
    }

  private:
    // The small-file path of Copy.
    bool Gather(int in, size_t size, const TFrame& frame);

    // Ends the run because of the entry being copied: a read that failed (`readError`), or
    // bytes that no longer carry the checked frame. The text before its bytes is written,
    // nothing after.
    bool Fail(int readError);

    // Keeps the first failure's reason.
    void Note(TConversionReason reason, int error, bool entry = false) {
        if (failure.reason == TConversionReason::None) {
            failure = {reason, error, entry};
        }
    }

    // True when `size` more bytes fit into the buffer, flushing it first if needed.
    bool Room(size_t size) {
        if (failed) {
            return false;
        }
        return used + size <= OutputBufferSize || Flush();
    }

    void Advance(size_t size) {
        used += size;
        position += static_cast<int64_t>(size);
    }

    TFileLayer& files;
    TPdfProgress* progress;
    TOutput output;
    std::unique_ptr<char[]> buffer;
    size_t used = 0;
    int64_t position = 0;
    int64_t copied = 0; // JPEG bytes appended so far
    bool failed = false;
    bool entryFailed = false;
    bool cancelled = false;
    TFailure failure;
};
