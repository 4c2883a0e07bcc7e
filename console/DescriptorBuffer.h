// DescriptorBuffer.h - a stream buffer over a file descriptor that keeps the errno of the
// write that failed, so that a failed write to standard output can be told with its reason.
#pragma once

#include <array>
#include <streambuf>

// Buffers what a stream writes and writes it to `fd` with write(2), whole (a short write
// goes on, EINTR is tried again). A failed write makes the stream fail (and throw, if its
// exception mask says so); Error() then tells why. Nothing is written after a failure.
// The descriptor is never closed.
class TDescriptorBuffer final : public std::streambuf {
  public:
    explicit TDescriptorBuffer(int fd);
    TDescriptorBuffer(const TDescriptorBuffer&) = delete;
    TDescriptorBuffer& operator=(const TDescriptorBuffer&) = delete;
    ~TDescriptorBuffer() override = default; // what is still buffered is not written

    // The errno of the write that failed; 0 while none has.
    int Error() const { return error; }

  protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

  private:
    // Writes what is buffered; false (with `error` set) when a write fails.
    bool Drain();
    bool WriteAll(const char* bytes, size_t count);

    int fd;
    int error = 0;
    std::array<char, 64 * 1024> buffer{};
};
