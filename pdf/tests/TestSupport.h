// TestSupport.h - shared test helpers: a temporary directory fixture, a JPEG marker
// builder, file helpers, and an independent model of the document the writer must produce.
// Faults come from TFaultySystem (FaultySystem.h) under the real file layer.
#pragma once

#include "CoreEntryPoints.h"
#include "DocumentModel.h"
#include "FaultySystem.h"
#include "FileIo.h"
#include "jpeg2pdf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <linux/fs.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testsupport {

namespace fs = std::filesystem;

// Clears the immutable and append-only flags (chattr -i -a) of `root` and everything
// under it, in this process: a command started for it could fail to start (fork under
// memory pressure) and leave a file that nobody can delete.
inline void ClearAttributes(const fs::path& root) {
    const auto clear = [](const fs::path& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            return;
        }
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
            (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0) {
            flags &= ~(FS_IMMUTABLE_FL | FS_APPEND_FL);
            (void)::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        ::close(fd);
    };
    clear(root);
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_regular_file(error) || it->is_directory(error)) {
            clear(it->path());
        }
    }
}

// Gives each test a fresh directory, removed again afterwards (immutable and
// append-only flags cleared first).
class TempDirTest : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "pagelark-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        ClearAttributes(dir);
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }

    fs::path dir;
};

// The names in `folder` that hold `part` ("": every name).
inline std::vector<std::string> NamesWith(const fs::path& folder, const std::string& part) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().find(part) != std::string::npos) {
            names.push_back(entry.path().filename().string());
        }
    }
    return names;
}

// The names in `folder` that a run may have left behind (".pagelark-" in them).
inline std::vector<std::string> Leftovers(const fs::path& folder) {
    return NamesWith(folder, ".pagelark-");
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

inline void WriteText(const std::string& path, const std::string& text) {
    WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs `command` with /bin/sh and returns what it wrote to standard output.
inline std::string RunCommand(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string output;
    std::array<char, 65536> chunk;
    size_t n;
    while (pipe && (n = std::fread(chunk.data(), 1, chunk.size(), pipe.get())) > 0) {
        output.append(chunk.data(), n);
    }
    return output;
}

// Builds JPEG marker sequences byte by byte:
//   JpegBytes().App0(16).Sof(0xC0, 480, 640, 3).Eoi().Bytes()
class JpegBytes {
  public:
    JpegBytes& Soi() { return Raw({0xFF, 0xD8}); }
    JpegBytes& Eoi() { return Raw({0xFF, 0xD9}); }
    // A marker and a length field of `length`, then `length - 2` body bytes (none when
    // the length is below 2).
    JpegBytes& Segment(uint16_t marker, uint16_t length, uint8_t fill = 0) {
        Word(marker).Word(length);
        if (length > 2) {
            bytes.insert(bytes.end(), length - 2u, fill);
        }
        return *this;
    }
    JpegBytes& App0(uint16_t length = 16) { return Segment(0xFFE0, length); }
    // A frame header: FF `code`, Lf, P (8 unless given), Y, X, Nf and one 3-byte entry per
    // component.
    JpegBytes& Sof(uint8_t code, uint16_t height, uint16_t width, uint8_t components,
                   uint8_t precision = 8) {
        Word(static_cast<uint16_t>(0xFF00 | code)).Word(static_cast<uint16_t>(8 + 3 * components));
        bytes.push_back(precision);
        Word(height).Word(width);
        bytes.push_back(components);
        for (uint8_t c = 0; c < components; ++c) {
            bytes.insert(bytes.end(), {static_cast<uint8_t>(c + 1), 0x11, 0});
        }
        return *this;
    }
    JpegBytes& Word(uint16_t value) {
        return Raw({static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value & 0xFF)});
    }
    // Byte by byte: g++ 12 at -O3 sees a false overflow in a range insert here.
    JpegBytes& Raw(std::initializer_list<uint8_t> more) {
        for (uint8_t byte : more) {
            bytes.push_back(byte);
        }
        return *this;
    }
    // A marker segment with this body (its length field counts the body and itself).
    JpegBytes& Segment(uint16_t marker, const std::vector<uint8_t>& body) {
        Word(marker).Word(static_cast<uint16_t>(body.size() + 2));
        for (uint8_t byte : body) {
            bytes.push_back(byte);
        }
        return *this;
    }
    // Pads with zero bytes up to `size` in all.
    JpegBytes& PadTo(size_t size) {
        if (bytes.size() < size) {
            bytes.resize(size, 0);
        }
        return *this;
    }
    const std::vector<uint8_t>& Bytes() const { return bytes; }

  private:
    std::vector<uint8_t> bytes;
};

// A minimal acceptable JPEG of exactly `size` bytes (size >= 40).
inline std::vector<uint8_t> TinyJpeg(uint16_t width, uint16_t height, bool cmyk, size_t size) {
    return JpegBytes().Soi().Sof(0xC0, height, width, cmyk ? 4 : 3).Eoi().PadTo(size).Bytes();
}

// JPEG files made by real encoders (ImageMagick, cjpeg), with what their frame header
// must say: the probe's tests check every row; the readers' test compares the pixels of
// the smooth ones (`painted`), where a reader's own scaling moves no sample far.
struct RealJpeg {
    const char* name;
    const char* command; // %s: the output path
    int32_t width;
    int32_t height;
    bool accepted;
    bool isCmyk;
    bool painted = false;
};

inline const std::vector<RealJpeg>& RealJpegs() {
    static const std::vector<RealJpeg> rows = {
        {"Rgb", "convert -size 641x479 gradient:red-blue -quality 90 '%s'", 641, 479, true, false},
        {"RgbQuality95", "convert -size 64x48 gradient:red-blue -quality 95 '%s'", 64, 48, true,
         false, true},
        {"Progressive", "convert -size 33x65 plasma:fractal -interlace JPEG '%s'", 33, 65, true,
         false},
        {"ProgressiveGradient", "convert -size 50x30 gradient:green-yellow -interlace JPEG '%s'",
         50, 30, true, false, true},
        {"Cmyk", "convert -size 100x50 gradient:cyan-yellow -colorspace CMYK '%s'", 100, 50, true,
         true},
        {"CmykPlasma",
         "convert -size 40x56 plasma:fractal -seed 7 -colorspace CMYK -quality 95 '%s'", 40, 56,
         true, true, true},
        {"Grey", "convert -size 64x64 gradient: -colorspace Gray '%s'", 64, 64, false, false},
        {"RestartIntervals",
         "convert -size 40x30 xc:orange ppm:- | cjpeg -restart 1 -optimize > '%s'", 40, 30, true,
         false},
        {"Arithmetic", "convert -size 40x30 xc:orange ppm:- | cjpeg -arithmetic > '%s'", 40, 30,
         false, false},
    };
    return rows;
}

// Makes the row's file at `path`; false when the encoder failed.
inline bool MakeRealJpeg(const RealJpeg& row, const std::string& path) {
    std::vector<char> command(512);
    std::snprintf(command.data(), command.size(), row.command, path.c_str());
    return std::system(command.data()) == 0;
}

// The document for a list of images (see DocumentModel.h).
struct ModelImage {
    TJpegFrameInfo frame;
    std::string bytes; // the JPEG file's contents
};

inline std::string ModelDocument(const std::vector<ModelImage>& images) {
    std::vector<TJpegFrameInfo> frames;
    std::vector<std::string> bytes;
    for (const ModelImage& image : images) {
        frames.push_back(image.frame);
        bytes.push_back(image.bytes);
    }
    return documentmodel::Document(frames, bytes);
}

// A fresh directory with two pictures in its subfolder `folder`, for the tests of where a
// document goes: a.jpg (RGB, 10 x 20, 500 bytes) and b.jpg (CMYK, 30 x 40, 120,000 bytes),
// and `whole`, the document they make.
class TwoImageTest : public TempDirTest {
  protected:
    void WriteTwoImages(const std::string& folder) {
        fs::create_directories(dir / folder);
        images = {Path(folder + "/a.jpg"), Path(folder + "/b.jpg")};
        WriteBytes(images[0], TinyJpeg(10, 20, false, 500));
        WriteBytes(images[1], TinyJpeg(30, 40, true, 120'000));
        whole = ModelDocument(
            {{{false, 10, 20}, ReadText(images[0])}, {{true, 30, 40}, ReadText(images[1])}});
    }

    std::vector<std::string> images;
    std::string whole;
};

// A FIFO at `path` with a reader on the other end that keeps everything written to it:
// an output the writer must write in place, so what reached it before a failure can be
// seen byte for byte.
class TFifoCapture {
  public:
    // `pause`: a wait before each read of at most `chunkSize` bytes, for a slow reader.
    explicit TFifoCapture(std::string path, std::chrono::microseconds pause = {},
                          size_t chunkSize = 65536)
        : path(std::move(path)), pause(pause), chunkSize(chunkSize) {
        EXPECT_EQ(::mkfifo(this->path.c_str(), 0600), 0) << this->path;
        fd = ::open(this->path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        reader = std::thread([this] { Drain(); });
    }
    ~TFifoCapture() {
        Stop();
        ::unlink(path.c_str());
    }
    TFifoCapture(const TFifoCapture&) = delete;
    TFifoCapture& operator=(const TFifoCapture&) = delete;

    // Everything written so far; call once the writer has closed the FIFO.
    std::string Bytes() {
        Stop();
        return bytes;
    }

  private:
    void Drain() {
        std::array<char, 65536> chunk;
        for (;;) {
            std::this_thread::sleep_for(pause);
            // Read before the stop was seen: bytes a writer left in the FIFO just before the
            // stop are still taken by this read.
            const bool last = stopping;
            const ssize_t n = ::read(fd, chunk.data(), std::min(chunk.size(), chunkSize));
            if (n > 0) {
                bytes.append(chunk.data(), static_cast<size_t>(n));
            } else if (last) {
                return; // no writer and nothing left
            } else {
                pollfd wait{fd, POLLIN, 0};
                (void)::poll(&wait, 1, 5);
                if (n == 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1)); // no writer yet
                }
            }
        }
    }
    void Stop() {
        if (reader.joinable()) {
            stopping = true;
            reader.join();
            ::close(fd);
        }
    }

    std::string path;
    std::chrono::microseconds pause;
    size_t chunkSize;
    int fd = -1;
    std::string bytes;
    std::atomic<bool> stopping = false;
    std::thread reader;
};

// Sets the time zone for a test and puts the previous one back.
class TTimeZone {
  public:
    explicit TTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ"); old != nullptr) {
            previous = old;
        }
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~TTimeZone() {
        if (previous) {
            ::setenv("TZ", previous->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

  private:
    std::optional<std::string> previous;
};

// An observer that runs `action` once the writer reports `pages` pages done (0: right
// after the check pass) and never asks it to stop: a way into a run at a chosen moment.
class TAtPage final : public TPdfProgress {
  public:
    TAtPage(int32_t pages, std::function<void()> action)
        : pages(pages), action(std::move(action)) {}
    void PageDone(int32_t pagesDone, int32_t, int64_t, int64_t) override {
        if (pagesDone == pages) {
            action();
        }
    }
    bool StopRequested() override { return false; }

  private:
    int32_t pages;
    std::function<void()> action;
};

} // namespace testsupport
