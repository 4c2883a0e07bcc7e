// PendingFiles.h - names of unfinished files, removed again if the process is stopped.
//
// The file layer writes a new document unnamed where it can, so that nothing is left if
// the process dies. Where it must give the unfinished file a name (a file system without
// O_TMPFILE, a target this run created, the moment between naming and renaming), it lists
// the name here with the file's identity, and a program's signal handler removes each name
// that still holds that very file before the program ends. This header is what the programs
// call; the list itself is kept by the file layer (PendingFileTable.h).
#pragma once

// Removes every listed name that still holds the file it was listed with; a name where
// another file stands now (moved there meanwhile) is left alone. Async-signal-safe: only
// fstatat and unlinkat, on names written before.
void RemovePendingFiles() noexcept;

// Handlers for SIGINT, SIGTERM and SIGHUP that remove the listed files and then end the
// process by the same signal, as if it had not been caught. For programs with nothing
// more to do on those signals.
void RemovePendingFilesOnSignals();

// A handler's last step: puts back the default action of `signal` and raises it again, so
// that the process ends by that signal as if it had not been caught (once the handler
// returns, where the signal is held while it runs). Async-signal-safe.
void RaiseAsUncaught(int signal) noexcept;
