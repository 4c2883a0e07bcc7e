// PendingFiles.cpp - a fixed table of unfinished files that a signal handler can remove.
#include "PendingFiles.h"

#include "PendingFileTable.h"

#include <array>
#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A fixed table of unfinished files, so that a signal handler can remove them without allocating
// memory or taking a lock. Adding claims a free slot, fills it and publishes it; forgetting frees
// it. RemovePendingFilesOnSignals installs a handler that takes the published slots, unlinks their
// files and raises the signal again with its default action. Each slot's atomic state guards its
// plain fields, so they are written only between the claim and the publishing. Code that makes a
// file holds a TStopSignalsHeld until the file is listed.
constexpr size_t MaxNameLength = 255; // NAME_MAX

// A slot is claimed (Free -> Filling), filled, then published (Ready); the handler reads
// only Ready slots, so it never sees half a name.
enum TSlotState : int { Free, Filling, Ready };

struct TPendingFile {
    std::atomic<int> state{Free};
    int folder = -1;
    uint64_t device = 0;
    uint64_t inode = 0;
    std::array<char, MaxNameLength + 1> name{};
};

std::array<TPendingFile, 32> pending;

// An atomic that used a lock could deadlock a handler that interrupts the lock's holder.
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the slots' states");

void RemoveAndRaise(int signal) {
    RemovePendingFiles();
    RaiseAsUncaught(signal);
}

sigset_t StopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaddset(&signals, signal);
    }
    return signals;
}

} // namespace

int AddPendingFile(int folder, const char* name, uint64_t device, uint64_t inode) {
    const size_t length = std::strlen(name);
    if (length > MaxNameLength) {
        return -1;
    }
    for (size_t slot = 0; slot < pending.size(); ++slot) {
        int expected = Free;
        // The exchange succeeds for one thread only, so two callers cannot fill the same slot.
        if (pending[slot].state.compare_exchange_strong(expected, Filling)) {
            pending[slot].folder = folder;
            pending[slot].device = device;
            pending[slot].inode = inode;
            // The extra byte copies the terminating zero.
            std::memcpy(pending[slot].name.data(), name, length + 1);
            // Stored last: from here on the handler may read the fields.
            pending[slot].state.store(Ready);
            return static_cast<int>(slot);
        }
    }
    return -1;
}

int AddPendingFile(int folder, const char* name) {
    struct stat st {};
    if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return -1;
    }
    return AddPendingFile(folder, name, static_cast<uint64_t>(st.st_dev),
                          static_cast<uint64_t>(st.st_ino));
}

void ForgetPendingFile(int slot) {
    if (slot >= 0 && static_cast<size_t>(slot) < pending.size()) {
        pending[static_cast<size_t>(slot)].state.store(Free);
    }
}

void RemovePendingFiles() noexcept {
    for (TPendingFile& file : pending) {
        int expected = Ready;
        // Taken by this call, so a second signal does not remove it again.
        if (file.state.compare_exchange_strong(expected, Filling)) {
            // The name may stand for another file by now; only the device and inode that were
            // listed are unlinked.
            struct stat st {};
            if (::fstatat(file.folder, file.name.data(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                static_cast<uint64_t>(st.st_dev) == file.device &&
                static_cast<uint64_t>(st.st_ino) == file.inode) {
                ::unlinkat(file.folder, file.name.data(), 0);
            }
        }
    }
}

void RaiseAsUncaught(int signal) noexcept {
    // Within its own handler the signal is blocked, so the raised one acts when the handler
    // returns.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
}

void RemovePendingFilesOnSignals() {
    struct sigaction action {};
    action.sa_handler = RemoveAndRaise;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        ::sigaction(signal, &action, nullptr);
    }
}

TStopSignalsHeld::TStopSignalsHeld() {
    const sigset_t signals = StopSignals();
    ::pthread_sigmask(SIG_BLOCK, &signals, &previous);
}

TStopSignalsHeld::~TStopSignalsHeld() {
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}
