// PendingFiles.h - names of unfinished files, removed again if the process is stopped.
//
// The file layer writes a new document unnamed where it can, so that nothing is left if
// the process dies. Where it must give the unfinished file a name (a file system without
// O_TMPFILE, a target this run created, the moment between naming and renaming), it lists
// the name here with the file's identity, and a program's signal handler removes each name
// that still holds that very file before the program ends.
#pragma once

#include <csignal>
#include <cstdint>

// Lists `name` in the folder `folder` (a descriptor that stays open while it is listed) as
// the file with this device and inode number. Returns a slot for ForgetPendingFile, or -1
// when the list is full or the name too long (the file is then not removed on a signal).
int AddPendingFile(int folder, const char* name, uint64_t device, uint64_t inode);

// The same for the file that is at `name` now (not following a link); -1 also when there
// is none.
int AddPendingFile(int folder, const char* name);

// Removes slot `slot` from the list (-1: nothing).
void ForgetPendingFile(int slot);

// Removes every listed name that still holds the file it was listed with; a name where
// another file stands now (moved there meanwhile) is left alone. Async-signal-safe: only
// fstatat and unlinkat, on names written before.
void RemovePendingFiles() noexcept;

// Handlers for SIGINT, SIGTERM and SIGHUP that remove the listed files and then end the
// process by the same signal, as if it had not been caught. For programs with nothing
// more to do on those signals.
void RemovePendingFilesOnSignals();

// Holds SIGINT, SIGTERM and SIGHUP back on the calling thread while it lives, so that a
// file is made and listed before a handler can run: a signal that comes meanwhile is
// delivered when the holder ends.
class TStopSignalsHeld {
  public:
    TStopSignalsHeld();
    ~TStopSignalsHeld();
    TStopSignalsHeld(const TStopSignalsHeld&) = delete;
    TStopSignalsHeld& operator=(const TStopSignalsHeld&) = delete;

  private:
    sigset_t previous{};
};
