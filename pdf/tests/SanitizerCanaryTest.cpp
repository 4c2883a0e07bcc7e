// SanitizerCanaryTest.cpp - proves that the sanitizer build really checks: an out-of-bounds
// read, a signed overflow and a leak each end the process with the sanitizer's report, so
// any such fault in the code under test fails its test. Skipped in builds without them.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <memory>

namespace {

#ifdef __SANITIZE_ADDRESS__
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif

// Values the optimiser cannot see through.
volatile int Index = 16;
volatile int Large = INT_MAX;
void* volatile Leaked = nullptr;

class SanitizerCanary : public testing::Test {
  protected:
    void SetUp() override {
        if (!Sanitized) {
            GTEST_SKIP() << "built without -DPAGELARK_SANITIZE=ON";
        }
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
};

TEST_F(SanitizerCanary, ReadPastAHeapBlockEndsTheProcess) {
    EXPECT_DEATH(
        {
            auto block = std::make_unique<char[]>(16);
            std::exit(block[Index]);
        },
        "AddressSanitizer: heap-buffer-overflow");
}

TEST_F(SanitizerCanary, SignedOverflowEndsTheProcess) {
    EXPECT_DEATH({ std::exit(Large + 1 == 0); }, "runtime error: signed integer overflow");
}

TEST_F(SanitizerCanary, LeakEndsTheProcessAtExit) {
    EXPECT_DEATH(
        {
            Leaked = std::malloc(64);
            Leaked = nullptr;
            std::exit(0);
        },
        "LeakSanitizer: detected memory leaks");
}

} // namespace
