#!/usr/bin/env bash
# Checks that every C++ file of the project is formatted as .clang-format says, with the
# clang-format of Debian 12 (clang-format-14; scripts/setup.sh --tests installs it). Changes
# nothing; lists each file that differs and fails. `clang-format-14 -i FILE` formats one.
# One clang-format process reads every file: a process per file took most of the time.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format-14 >/dev/null; then
    echo "check-format: clang-format-14 is missing (scripts/setup.sh --tests installs it)" >&2
    exit 1
fi
mapfile -t files < <(find pdf console desktop fuzz bench -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
if ((${#files[@]} == 0)); then
    echo "check-format: no C++ files found" >&2
    exit 1
fi
status=0
report=$(clang-format-14 --dry-run --Werror "${files[@]}" 2>&1) || status=$?
if ((status == 0)); then
    echo "check-format: ${#files[@]} files formatted as .clang-format says"
    exit 0
fi
# Each difference is reported as FILE:LINE:COLUMN: error: code should be clang-formatted.
mapfile -t differing < <(printf '%s\n' "$report" |
    sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u)
if ((${#differing[@]} == 0)); then
    # clang-format itself failed (an unreadable file, a broken .clang-format): say why.
    printf '%s\n' "$report" >&2
    exit 1
fi
for file in "${differing[@]}"; do
    echo "check-format: $file is not formatted (clang-format-14 -i $file)"
done
exit 1
