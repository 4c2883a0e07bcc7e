// DescriptorBufferTest.cpp - standard output's buffer: every byte reaches a real file in
// order, across the buffer's size, and a failed write (a full device, a closed descriptor,
// a pipe whose reader went away) fails the stream with the system's reason.
#include "DescriptorBuffer.h"

#include "TestSupport.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <ostream>
#include <unistd.h>

using namespace testsupport;

namespace {

class DescriptorBufferTest : public TempDirTest {};

// Pieces of every size around the buffer's 64 KiB, written one after another.
TEST_F(DescriptorBufferTest, EveryByteReachesTheFileInOrder) {
    const struct {
        const char* name;
        std::vector<size_t> pieces; // 0 stands for one character put on its own
    } cases[] = {
        {"nothing", {}},
        {"one byte", {1}},
        {"one under the buffer", {65535}},
        {"the buffer", {65536}},
        {"one over the buffer", {65537}},
        {"small then large", {10, 200000, 3}},
        {"filled then one", {65535, 1, 1, 65536}},
        {"characters across the buffer", std::vector<size_t>(70000, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("out.txt");
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        std::string expected;
        {
            TDescriptorBuffer buffer(fd);
            std::ostream out(&buffer);
            for (const size_t piece : c.pieces) {
                const char next = static_cast<char>('a' + expected.size() % 26);
                if (piece == 0) {
                    out.put(next);
                    expected.push_back(next);
                    continue;
                }
                std::string text(piece, next);
                text.back() = '\n';
                out << text;
                expected += text;
            }
            out.flush();
            EXPECT_TRUE(out.good());
            EXPECT_EQ(buffer.Error(), 0);
        }
        ::close(fd);
        EXPECT_EQ(ReadText(path), expected);
    }
}

// A failed write fails the stream (or throws, as its mask says) and keeps the reason.
TEST_F(DescriptorBufferTest, AFailedWriteFailsTheStreamWithTheReason) {
    std::signal(SIGPIPE, SIG_IGN);
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ::close(ends[0]); // the reader went away
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    int closed = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ::close(closed); // a number that names no open file
    const struct {
        const char* name;
        int fd;
        int error;
    } cases[] = {
        {"full device", full, ENOSPC},
        {"closed descriptor", closed, EBADF},
        {"pipe without reader", ends[1], EPIPE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const size_t size : {size_t{10}, size_t{65536}, size_t{100000}}) {
            TDescriptorBuffer buffer(c.fd);
            std::ostream out(&buffer);
            out << std::string(size, 'x') << std::flush;
            EXPECT_TRUE(out.bad()) << size;
            EXPECT_EQ(buffer.Error(), c.error) << size;
        }
        TDescriptorBuffer buffer(c.fd);
        std::ostream out(&buffer);
        out.exceptions(std::ios::badbit | std::ios::failbit);
        EXPECT_THROW(out << "line\n" << std::flush, std::ios_base::failure);
        EXPECT_EQ(buffer.Error(), c.error);
    }
    ::close(full);
    ::close(ends[1]);
}

} // namespace
