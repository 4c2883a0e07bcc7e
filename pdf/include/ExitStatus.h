// ExitStatus.h - the exit statuses of both programs (plkc, and plkw --export), alike so that
// scripts read them the same way.
#pragma once

constexpr int ExitDone = 0;         // the PDF is written (plkc: or its usage banner shown)
constexpr int ExitFailed = 1;       // the run failed, rejected an entry or was cancelled (plkw:
                                    // or its Save dialog was); an unhandled error
constexpr int ExitBadArguments = 2; // a bad command line: an argument error line was printed
                                    // (plkw --export: or no JPEG file was given)
