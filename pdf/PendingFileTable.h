// PendingFileTable.h - the file layer's side of the pending-file list (PendingFiles.h): the
// names of unfinished files listed and forgotten again, and signals held while a file is made
// and listed.
#pragma once

#include "PendingFiles.h"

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
