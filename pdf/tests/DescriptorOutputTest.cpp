// DescriptorOutputTest.cpp - the writer onto a descriptor that is already open: a pipe, a
// file opened for appending, a non-blocking pipe with a slow reader, a reader that went
// away, and a descriptor that is one of the entries.
#include "TestSupport.h"

#include <csignal>

using namespace testsupport;

namespace {

// Reads everything from `fd` on a thread of its own until the writer closes its end.
class TPipeReader {
  public:
    explicit TPipeReader(int fd, std::chrono::microseconds pause = {})
        : fd(fd), reader([this, pause] {
              std::array<char, 4096> chunk;
              for (;;) {
                  std::this_thread::sleep_for(pause);
                  const ssize_t n = ::read(this->fd, chunk.data(), chunk.size());
                  if (n <= 0 && !(n < 0 && errno == EINTR)) {
                      return;
                  }
                  if (n > 0) {
                      bytes.append(chunk.data(), static_cast<size_t>(n));
                  }
              }
          }) {}
    ~TPipeReader() { (void)Bytes(); }
    std::string Bytes() {
        if (reader.joinable()) {
            reader.join();
            ::close(fd);
        }
        return bytes;
    }

  private:
    int fd;
    std::string bytes;
    std::thread reader;
};

class DescriptorOutput : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        std::signal(SIGPIPE, SIG_IGN);
        // One image small enough to be gathered with the text, one copied file to file.
        WriteBytes(Path("small.jpg"), TinyJpeg(10, 20, false, 300));
        WriteBytes(Path("large.jpg"), TinyJpeg(300, 200, true, 300'000));
        entries = {Path("small.jpg"), Path("large.jpg")};
    }
    std::string Document() const {
        return ModelDocument({{{false, 10, 20}, ReadText(Path("small.jpg"))},
                              {{true, 300, 200}, ReadText(Path("large.jpg"))}});
    }
    int32_t Write(int fd) {
        return CreatePdfOnDescriptor(PosixFileLayer(), TSpanImageList(entries), fd, TPdfOptions{});
    }
    static bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) >= 0; }

    std::vector<std::string> entries;
};

TEST_F(DescriptorOutput, PipeGetsTheWholeDocumentAndFlagsStayAsTheyWere) {
    for (const bool nonBlocking : {false, true}) {
        int ends[2];
        ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        if (nonBlocking) {
            ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
        }
        // A second descriptor of the same open file shows its flags after the writer's own
        // is closed.
        const int witness = ::fcntl(ends[1], F_DUPFD_CLOEXEC, 0);
        const int flagsBefore = ::fcntl(witness, F_GETFL);
        TPipeReader reader(ends[0], std::chrono::microseconds(nonBlocking ? 200 : 0));
        EXPECT_EQ(Write(ends[1]), PdfWritten);
        EXPECT_EQ(::fcntl(witness, F_GETFL), flagsBefore);
        ::close(witness);
        EXPECT_FALSE(IsOpen(ends[1]));
        EXPECT_EQ(reader.Bytes(), Document()) << "nonBlocking " << nonBlocking;
    }
}

TEST_F(DescriptorOutput, AppendedFileHoldsWhatWasThereThenTheDocument) {
    const std::string target = Path("log.pdf");
    WriteText(target, "earlier lines\n");
    const int fd = ::open(target.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(Write(fd), PdfWritten);
    EXPECT_EQ(ReadText(target), "earlier lines\n" + Document());

    // Written from the descriptor's position, with no O_APPEND: never truncated.
    WriteText(target, std::string(20, 'x'));
    const int positioned = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_EQ(::lseek(positioned, 5, SEEK_SET), 5);
    EXPECT_EQ(Write(positioned), PdfWritten);
    const std::string expected = Document();
    EXPECT_EQ(ReadText(target), "xxxxx" + expected);
}

TEST_F(DescriptorOutput, ReaderThatWentAwayFailsTheRun) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ::close(ends[0]);
    EXPECT_EQ(Write(ends[1]), PdfFailedWriting);
    EXPECT_FALSE(IsOpen(ends[1]));
}

TEST_F(DescriptorOutput, RefusedOrRejectedRunsWriteNothingAndCloseTheDescriptor) {
    // The descriptor is one of the entries.
    const std::string before = ReadText(Path("small.jpg"));
    int fd = ::open(Path("small.jpg").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    EXPECT_EQ(Write(fd), PdfNoOutput);
    EXPECT_FALSE(IsOpen(fd));
    EXPECT_EQ(ReadText(Path("small.jpg")), before);

    // An entry is rejected: the reader sees the end at once.
    entries.push_back(Path("missing.jpg"));
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    TPipeReader reader(ends[0]);
    EXPECT_EQ(Write(ends[1]), 2);
    EXPECT_FALSE(IsOpen(ends[1]));
    EXPECT_EQ(reader.Bytes(), "");

    EXPECT_EQ(Write(-1), PdfNoOutput);
}

} // namespace
