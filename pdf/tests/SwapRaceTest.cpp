// SwapRaceTest.cpp - entries swapped between the check pass and the copy pass: for a
// symbolic link to a file outside the folder, a different JPEG, a FIFO and a device node.
// Whatever is swapped in, a run never completes with anything but the files it checked,
// never blocks, and never reads a special file.
#include "FaultSupport.h"
#include "TestSupport.h"

#include <map>
#include <random>
#include <set>
#include <sys/sysmacros.h>

using namespace testsupport;

namespace {

std::string Bytes(const std::vector<uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

class SwapRace : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        fs::create_directory(dir / "photos");
        fs::create_directory(dir / "elsewhere");
        images = {Path("photos/a.jpg"), Path("photos/b.jpg"), Path("photos/c.jpg")};
        WriteBytes(images[0], TinyJpeg(10, 10, false, 500));
        WriteBytes(images[2], TinyJpeg(5, 5, false, 70'000));
        // A private file outside the folder with the header b.jpg has, but other bytes.
        secret = Path("elsewhere/secret.jpg");
        WriteBytes(secret, JpegBytes()
                               .Soi()
                               .Sof(0xC0, 30, 20, 4)
                               .Raw({'S', 'E', 'C', 'R', 'E', 'T'})
                               .PadTo(900)
                               .Bytes());
        out = Path("out.pdf");
        fifo = Path("elsewhere/fifo");
        WriteText(out, "the previous document");
    }

    // Puts b.jpg back as the checked kind of file (a new file each time).
    void RestoreB() {
        WriteBytes(images[1] + ".new", TinyJpeg(20, 30, true, 700));
        fs::rename(images[1] + ".new", images[1]);
    }

    // Swaps b.jpg for a thing of `kind` by a rename over it, as anyone who can write the
    // folder can. Returns false where the machine cannot make that kind.
    bool SwapB(int kind) {
        const std::string next = images[1] + ".next";
        std::error_code ignored;
        fs::remove(next, ignored);
        switch (kind) {
        case 0:
            fs::create_symlink(secret, next);
            break;
        case 1:
            WriteBytes(next, TinyJpeg(60, 70, false, 700)); // another size
            break;
        case 2:
            WriteBytes(next, TinyJpeg(20, 30, true, 700)); // same header, another file
            break;
        case 3:
            fs::create_symlink(fifo, next);
            break;
        case 4:
            if (::mknod(next.c_str(), S_IFCHR | 0600, makedev(1, 5)) != 0) { // /dev/zero
                fs::create_symlink("/dev/zero", next);
            }
            break;
        }
        fs::rename(next, images[1]);
        return true;
    }

    std::string Whole(const std::string& middle, TJpegFrameInfo frame) const {
        return ModelDocument({{{false, 10, 10}, ReadText(images[0])},
                              {frame, middle},
                              {{false, 5, 5}, ReadText(images[2])}});
    }

    std::vector<std::string> images;
    std::string secret;
    std::string out;
    std::string fifo;
};

// Swapped after the check pass, every kind, many times: -3, the previous document byte
// for byte, nothing left beside it, and the FIFO's bytes still unread.
TEST_F(SwapRace, EverySwapAfterTheCheckEndsWithMinusThreeAndNothingRead) {
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int fifoReader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int fifoWriter = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fifoWriter, 0);
    constexpr char Marker[] = "bytes a run must never read";
    ASSERT_EQ(::write(fifoWriter, Marker, sizeof Marker), static_cast<ssize_t>(sizeof Marker));
    const auto descriptors = OpenDescriptors();
    for (int round = 0; round < 300; ++round) {
        for (int kind = 0; kind < 5; ++kind) {
            RestoreB();
            TAtPage swap(0, [&] { SwapB(kind); }); // right after the check pass
            int32_t result;
            {
                TWatchdog watchdog(20);
                result = CreatePdfFromImages(images, out, swap);
            }
            ASSERT_EQ(result, PdfFailedWriting) << "kind " << kind << ", round " << round;
            ASSERT_EQ(ReadText(out), "the previous document");
            ASSERT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3);
        }
    }
    EXPECT_EQ(OpenDescriptors(), descriptors);
    char left[sizeof Marker] = {};
    EXPECT_EQ(::read(fifoReader, left, sizeof left), static_cast<ssize_t>(sizeof Marker));
    EXPECT_STREQ(left, Marker);
    ::close(fifoWriter);
    ::close(fifoReader);
}

// A second thread swaps b.jpg for each kind and back again as fast as it can while runs
// go on. Each run is rejected at b (a special file was there at its check), fails with
// -3 (it changed after its check), or gives exactly the document of a file it checked:
// the original, the other JPEG, or the file outside the folder that the link named.
TEST_F(SwapRace, RunsRacingARealSwapperCompleteOnlyWithCheckedFiles) {
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0); // no writer: a blocking open would hang
    RestoreB();
    const std::set<std::string> allowed = {
        Whole(Bytes(TinyJpeg(20, 30, true, 700)), {true, 20, 30}),
        Whole(Bytes(TinyJpeg(60, 70, false, 700)), {false, 60, 70}),
        Whole(ReadText(secret), {true, 20, 30})};
    std::atomic<bool> done = false;
    std::thread swapper([&] {
        std::mt19937 random(7);
        const auto pause = [&] {
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 400));
        };
        while (!done) {
            SwapB(static_cast<int>(random() % 5));
            pause();
            RestoreB();
            pause();
        }
    });
    std::map<std::string, int> seen;
    const auto descriptors = OpenDescriptors();
    {
        TWatchdog watchdog(120);
        for (int run = 0; run < 2000; ++run) {
            const int32_t result = CreatePdfFromImages(images, out);
            if (result == 1) {
                ++seen["rejected"];
                ASSERT_EQ(ReadText(out), "the previous document");
                continue;
            }
            if (result == PdfFailedWriting) {
                ++seen["failed"];
                ASSERT_EQ(ReadText(out), "the previous document");
                continue;
            }
            ASSERT_EQ(result, PdfWritten);
            ++seen["written"];
            ASSERT_TRUE(allowed.contains(ReadText(out))) << "a document with unchecked bytes";
            WriteText(out, "the previous document");
        }
    }
    done = true;
    swapper.join();
    EXPECT_EQ(OpenDescriptors(), descriptors);
    for (const auto& [what, count] : seen) {
        std::cout << what << ": " << count << "\n";
    }
}

} // namespace
