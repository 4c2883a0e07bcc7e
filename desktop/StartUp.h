// StartUp.h - what plkw sets up before its window shows: the signals it ignores and the
// files named on its command line.
#pragma once

#include <QByteArray>
#include <QList>

// Ignores SIGPIPE and SIGXFSZ for the whole process, so that a reader that goes away or a
// file-size limit makes a write fail with its usual message instead of ending the program.
void IgnoreWriteSignals();

// The list entries for the arguments argv[1] to argv[argc - 1], in order, as the system
// passes their bytes (see ImageFileEntries). Relative names are taken from the current
// folder and given as full paths, as the Add dialog gives them.
QList<QByteArray> CommandLineEntries(int argc, const char* const* argv);
