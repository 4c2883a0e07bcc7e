// PdfWriter.cpp - the buffered output of one document.
#include "PdfWriter.h"

#include "ConversionReasons.h"
#include "JpegProbe.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace {

// With an observer, a large file is copied in pieces of this size, so a request to stop
// is heard within one piece.
constexpr int64_t ObservedCopyPiece = 4 << 20;

// A stripped copy reads no piece smaller than this into the buffer (but at a range's end).
constexpr size_t MinCheckedPiece = 64 * 1024;

// True when the bytes the reader gives still carry the frame header the check pass saw.
bool SameFrame(TByteReader& reader, const TFrame& checked) {
    TJpegFacts now;
    return WalkJpeg(reader, TProbeWants{.Grey = true}, now) == TProbeOutcome::Accepted &&
           now.Width == checked.Width && now.Height == checked.Height &&
           now.Components == checked.Components;
}

} // namespace

bool TPdfWriter::Create(const std::string& path,
                        const std::function<bool(const TFileStatus&)>& refuse) {
    // Also asked while the open waits for a FIFO's reader.
    if (progress != nullptr) {
        output.StopCheck = [this] { return StopRequested(); };
    }
    if (!files.CreateOutput(path, output, refuse)) {
        failure.error = errno;
        return false;
    }
    return true;
}

bool TPdfWriter::Adopt(int fd, const std::function<bool(const TFileStatus&)>& refuse) {
    if (!files.AdoptOutput(fd, output, refuse)) {
        failure.error = errno;
        return false;
    }
    if (progress != nullptr) {
        output.StopCheck = [this] { return StopRequested(); };
    }
    return true;
}

bool TPdfWriter::Finish() {
    if (!Flush()) {
        Discard();
        return false;
    }
    if (!files.FinishOutput(output)) {
        const int error = errno;
        Note(error == ENOSPC || error == EDQUOT ? TConversionReason::NoSpace
             : error == TargetTakenError        ? TConversionReason::TargetTaken
                                                : TConversionReason::CannotFinish,
             error == TargetTakenError ? 0 : error);
        return false;
    }
    return true;
}

void TPdfWriter::Discard() {
    if (output.Fd < 0) {
        return;
    }
    if (!cancelled && output.Mode == TOutputMode::InPlace) {
        failed = false; // let the text before the failure reach the file
        (void)Flush();
    }
    files.DiscardOutput(output);
}

bool TPdfWriter::Copy(int in, int64_t count, const TFrame& frame) {
    if (failed) {
        return false;
    }
    if (count <= files.SmallCopyLimit() && static_cast<size_t>(count) <= OutputBufferSize) {
        return Gather(in, static_cast<size_t>(count), frame);
    }
    TProbeReader reader(files, in, count);
    if (!SameFrame(reader, frame)) {
        return Fail(reader.Error());
    }
    if (!Flush()) {
        return false;
    }
    const int64_t piece = progress != nullptr ? ObservedCopyPiece : count;
    for (int64_t done = 0; done < count; done += piece) {
        if (done > 0 && StopRequested()) {
            return false;
        }
        errno = 0;
        if (!files.CopyAll(in, done, std::min(piece, count - done), output)) {
            Note(WriteReason(errno), errno);
            failed = true;
            return false;
        }
    }
    position += count;
    copied += count;
    return true;
}

bool TPdfWriter::CopyRanges(int in, std::span<const TByteRange> ranges, int64_t total,
                            const TFrame& frame, uint64_t digest) {
    if (failed) {
        return false;
    }
    TStripCheck check(digest, frame.Width, frame.Height, frame.Components);
    // The bytes of a range, read into `to`: a literal word, or the file's.
    const auto take = [&](const TByteRange& range, int64_t from, std::span<std::byte> to) {
        if (range.IsLiteral()) {
            const std::array<std::byte, 2> word = {static_cast<std::byte>(range.Word() >> 8),
                                                   static_cast<std::byte>(range.Word() & 0xFF)};
            std::memcpy(to.data(), word.data() + from, to.size());
            return true;
        }
        const int64_t got = files.ReadAt(in, to, range.Offset + from);
        if (got != static_cast<int64_t>(to.size())) {
            return Fail(got < 0 ? errno : 0);
        }
        return true;
    };
    if (total <= files.SmallCopyLimit() && static_cast<size_t>(total) <= OutputBufferSize) {
        // Gathered into the buffer, checked there, and taken only when all of it holds.
        if (!Room(static_cast<size_t>(total))) {
            return false;
        }
        const std::span bytes(reinterpret_cast<std::byte*>(buffer.get() + used),
                              static_cast<size_t>(total));
        size_t at = 0;
        for (const TByteRange& range : ranges) {
            const auto length = static_cast<size_t>(range.Length);
            if (!take(range, 0, bytes.subspan(at, length))) {
                return false;
            }
            at += length;
        }
        if (!check.Feed(bytes) || !check.Finish()) {
            return Fail(0);
        }
        Advance(static_cast<size_t>(total));
        copied += total;
        return true;
    }
    // Piece by piece through the buffer: each piece is read in after what is buffered and
    // checked there; what the check has settled is taken, the few bytes of a marker not yet
    // decided wait after it (`held`) for the next piece. No kernel copy: the bytes written
    // are the bytes checked.
    size_t held = 0;
    int64_t taken = 0;
    int64_t sinceAsked = 0;
    for (const TByteRange& range : ranges) {
        for (int64_t done = 0; done < range.Length;) {
            if (progress != nullptr && sinceAsked >= ObservedCopyPiece) {
                sinceAsked = 0;
                if (StopRequested()) {
                    return false;
                }
            }
            if (OutputBufferSize - used - held < MinCheckedPiece) {
                const size_t from = used;
                if (!Flush()) {
                    return false;
                }
                std::memmove(buffer.get(), buffer.get() + from, held);
            }
            const auto piece = static_cast<size_t>(std::min<int64_t>(
                static_cast<int64_t>(OutputBufferSize - used - held), range.Length - done));
            const std::span bytes(reinterpret_cast<std::byte*>(buffer.get() + used + held), piece);
            if (!take(range, done, bytes)) {
                return false;
            }
            if (!check.Feed(bytes)) {
                return Fail(0);
            }
            done += static_cast<int64_t>(piece);
            sinceAsked += static_cast<int64_t>(piece);
            const auto settled = static_cast<size_t>(check.Settled() - taken);
            Advance(settled);
            taken += static_cast<int64_t>(settled);
            held = held + piece - settled;
        }
    }
    if (!check.Finish()) {
        return Fail(0);
    }
    Advance(held); // a picture cut short may end in a marker's first byte
    copied += total;
    return true;
}

void TPdfWriter::Data(std::string_view bytes) {
    if (bytes.size() <= OutputBufferSize) {
        Text(bytes);
        return;
    }
    if (!Flush()) {
        return;
    }
    iovec piece{const_cast<char*>(bytes.data()), bytes.size()};
    if (!files.WriteAll(output, std::span(&piece, 1))) {
        Note(WriteReason(errno), errno);
        failed = true;
        return;
    }
    position += static_cast<int64_t>(bytes.size());
}

bool TPdfWriter::CopyVerified(int in, std::span<const TByteRange> ranges, int64_t total,
                              uint32_t crc) {
    if (failed) {
        return false;
    }
    // Each piece is read into the buffer's free room (the buffer written first when it has
    // little to spare) and counted into the CRC; the last piece counts only once the whole
    // CRC matched, so a changed file ends the run before its copy is complete (and a new
    // output is removed).
    uLong seen = crc32(0, Z_NULL, 0);
    int64_t done = 0;
    for (const TByteRange& range : ranges) {
        for (int64_t at = 0; at < range.Length;) {
            if (OutputBufferSize - used < 4096 && !Flush()) {
                return false;
            }
            if (done > 0 && StopRequested()) {
                return false;
            }
            const auto count = static_cast<size_t>(std::min<int64_t>(
                static_cast<int64_t>(OutputBufferSize - used), range.Length - at));
            const std::span bytes(reinterpret_cast<std::byte*>(buffer.get() + used), count);
            const int64_t got = files.ReadAt(in, bytes, range.Offset + at);
            if (got != static_cast<int64_t>(count)) {
                return Fail(got < 0 ? errno : 0);
            }
            seen =
                crc32(seen, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(count));
            at += static_cast<int64_t>(count);
            done += static_cast<int64_t>(count);
            if (done == total && seen != crc) {
                return Fail(0);
            }
            Advance(count);
            copied += static_cast<int64_t>(count);
        }
    }
    return done == total && seen == crc ? true : Fail(0);
}

bool TPdfWriter::Flush() {
    if (failed) {
        return false;
    }
    if (used > 0) {
        iovec piece{buffer.get(), used};
        if (!files.WriteAll(output, std::span(&piece, 1))) {
            Note(WriteReason(errno), errno);
            // Part of the buffer may have reached the output: written again after the
            // failure (Discard), it would repeat that part.
            failed = true;
            used = 0;
            return false;
        }
        used = 0;
    }
    return true;
}

bool TPdfWriter::StopRequested() {
    if (progress != nullptr && !cancelled && progress->StopRequested()) {
        cancelled = true;
        failed = true;
    }
    return cancelled;
}

bool TPdfWriter::Gather(int in, size_t size, const TFrame& frame) {
    if (!Room(size)) {
        return false;
    }
    const std::span bytes(reinterpret_cast<std::byte*>(buffer.get() + used), size);
    TMemoryReader reader(bytes);
    const int64_t got = files.ReadAt(in, bytes, 0);
    if (got < 0) {
        return Fail(errno);
    }
    if (got != static_cast<int64_t>(size) || !SameFrame(reader, frame)) {
        return Fail(0);
    }
    Advance(size);
    copied += static_cast<int64_t>(size);
    return true;
}

bool TPdfWriter::Fail(int readError) {
    (void)Flush();
    return FailEntry(readError != 0 ? TConversionReason::Unreadable : TConversionReason::Changed,
                     readError);
}
