// PendingFiles.h - names of unfinished files, removed again if the process is stopped.
//
// The file layer writes a new document unnamed where it can, so that nothing is left if
// the process dies. Where it must give the unfinished file a name (a file system without
// O_TMPFILE, a target this run created, the moment between naming and renaming), it lists
// the name here, and a program's signal handler removes what is listed before it ends.
#pragma once

// Lists `name` in the folder `folder` (a descriptor that stays open while it is listed).
// Returns a slot for ForgetPendingFile, or -1 when the list is full or the name too long
// (the file is then not removed on a signal).
int AddPendingFile(int folder, const char* name);

// Removes slot `slot` from the list (-1: nothing).
void ForgetPendingFile(int slot);

// Removes every listed file. Async-signal-safe: only unlinkat, on names written before.
void RemovePendingFiles() noexcept;

// Handlers for SIGINT, SIGTERM and SIGHUP that remove the listed files and then end the
// process by the same signal, as if it had not been caught. For programs with nothing
// more to do on those signals.
void RemovePendingFilesOnSignals();
