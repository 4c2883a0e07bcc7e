// PendingFilesSignalTest.cpp - the signal clean-up that plkw installs: a process killed by
// SIGINT, SIGTERM or SIGHUP removes the unfinished files it listed, and only those.
#include "PendingFileTable.h"

#include "TestSupport.h"

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::TempDirTest;

// What the child does with the table before the signal: list a name, forget a slot.
struct TStep {
    enum { List, Forget } kind;
    const char* name; // List: the file, created before; Forget: the file whose slot goes
};

struct TCleanUpCase {
    const char* name;
    std::vector<TStep> steps;
    std::vector<std::string> removed; // by the signal
    std::vector<std::string> kept;
};

// A name of NAME_MAX (255) bytes, the longest a folder holds.
const std::string LongestName(255, 'n');

// The first slot a process lists is the one forgotten in the rows below: a forgotten slot,
// the first included, is never removed later, even when another name takes it.
const TCleanUpCase CleanUpCases[] = {
    {"LongestName", {{TStep::List, LongestName.c_str()}}, {LongestName}, {}},
    {"Listed", {{TStep::List, "unfinished"}}, {"unfinished"}, {}},
    {"Forgotten", {{TStep::List, "finished"}, {TStep::Forget, "finished"}}, {}, {"finished"}},
    {"ForgottenSlotTakenByAnother",
     {{TStep::List, "finished"}, {TStep::Forget, "finished"}, {TStep::List, "unfinished"}},
     {"unfinished"},
     {"finished"}},
    {"OneOfTwoForgotten",
     {{TStep::List, "finished"}, {TStep::List, "unfinished"}, {TStep::Forget, "finished"}},
     {"unfinished"},
     {"finished"}},
};

struct TSignal {
    const char* name;
    int number;
};
const TSignal Signals[] = {{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};

// Test names show the row and the signal, not the bytes of the parameter.
void PrintTo(const TCleanUpCase& row, std::ostream* out) {
    *out << row.name;
}
void PrintTo(const TSignal& signal, std::ostream* out) {
    *out << signal.name;
}

class PendingFilesOnSignals
    : public TempDirTest,
      public testing::WithParamInterface<std::tuple<TCleanUpCase, TSignal>> {};

// The child's steps, then the signal; it ends by the signal, or by _exit(2) when a step
// could not be taken.
[[noreturn]] void RunChild(const std::string& dir, const TCleanUpCase& row, int signal) {
    const int folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        ::_exit(2);
    }
    std::vector<std::pair<std::string, int>> slots;
    for (const TStep& step : row.steps) {
        if (step.kind == TStep::List) {
            const int fd =
                ::openat(folder, step.name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            const int slot = AddPendingFile(folder, step.name);
            if (fd < 0 || ::close(fd) != 0 || slot < 0) {
                ::_exit(2);
            }
            slots.emplace_back(step.name, slot);
        } else {
            for (const auto& [name, slot] : slots) {
                if (name == step.name) {
                    ForgetPendingFile(slot);
                }
            }
        }
    }
    RemovePendingFilesOnSignals();
    ::raise(signal);
    ::_exit(3); // the signal did not end the process
}

TEST_P(PendingFilesOnSignals, RemovesWhatIsListedWhenTheSignalEndsTheProcess) {
    const auto& [row, signal] = GetParam();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        RunChild(dir.string(), row, signal.number);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), signal.number);
    for (const std::string& name : row.removed) {
        EXPECT_FALSE(fs::exists(dir / name)) << name;
    }
    for (const std::string& name : row.kept) {
        EXPECT_TRUE(fs::exists(dir / name)) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PendingFilesOnSignals,
                         testing::Combine(testing::ValuesIn(CleanUpCases),
                                          testing::ValuesIn(Signals)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

} // namespace
