#!/usr/bin/env bash
# Checks that every C++ file of the project is formatted as .clang-format says, with the
# clang-format of Debian 12 (clang-format-14; scripts/setup.sh --tests installs it). Changes
# nothing; lists each file that differs and fails. `clang-format-14 -i FILE` formats one.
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
for file in "${files[@]}"; do
    if ! clang-format-14 --dry-run --Werror "$file" 2>/dev/null; then
        echo "check-format: $file is not formatted (clang-format-14 -i $file)"
        status=1
    fi
done
if ((status == 0)); then
    echo "check-format: ${#files[@]} files formatted as .clang-format says"
fi
exit "$status"
