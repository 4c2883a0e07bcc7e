// DescriptorBuffer.cpp - a stream buffer over a file descriptor that keeps a failed write's
// errno.
#include "DescriptorBuffer.h"

#include <cerrno>
#include <unistd.h>

TDescriptorBuffer::TDescriptorBuffer(int fd) : fd(fd) {
    setp(buffer.data(), buffer.data() + buffer.size());
}

bool TDescriptorBuffer::WriteAll(const char* bytes, size_t count) {
    while (count > 0 && error == 0) {
        const ssize_t n = ::write(fd, bytes, count);
        if (n < 0) {
            if (errno != EINTR) {
                error = errno;
            }
            continue;
        }
        if (n == 0) {
            error = EIO; // a write that takes nothing would never end
            continue;
        }
        bytes += n;
        count -= static_cast<size_t>(n);
    }
    return error == 0;
}

bool TDescriptorBuffer::Drain() {
    const bool written = WriteAll(pbase(), static_cast<size_t>(pptr() - pbase()));
    setp(buffer.data(), buffer.data() + buffer.size());
    return written;
}

TDescriptorBuffer::int_type TDescriptorBuffer::overflow(int_type c) {
    if (!Drain()) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

std::streamsize TDescriptorBuffer::xsputn(const char* text, std::streamsize count) {
    const auto room = static_cast<std::streamsize>(epptr() - pptr());
    if (count <= room) {
        traits_type::copy(pptr(), text, static_cast<size_t>(count));
        pbump(static_cast<int>(count));
        return count;
    }
    // More than the buffer takes: what is buffered, then the text itself.
    if (!Drain() || !WriteAll(text, static_cast<size_t>(count))) {
        return 0;
    }
    return count;
}

int TDescriptorBuffer::sync() {
    return Drain() ? 0 : -1;
}
