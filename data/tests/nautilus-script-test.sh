#!/usr/bin/env bash
# Runs the Nautilus script "Combine into PDF" as Nautilus runs it, with a stand-in `plkw`
# first on the PATH that records its arguments, one per line, and checks them: the paths
# of NAUTILUS_SCRIPT_SELECTED_FILE_PATHS in order (blanks, a leading dash and shell
# characters kept), after "--export --"; the arguments when that list is empty.
# Usage: data/tests/nautilus-script-test.sh SCRIPT
# Leaves nothing behind: everything lives in a temporary folder.
set -euo pipefail

script=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d /tmp/pagelark-nautilus.XXXXXX)
trap 'rm -rf "$work"' EXIT

mkdir "$work/bin"
cat >"$work/bin/plkw" <<'STUB'
#!/bin/sh
for argument in "$@"; do
    printf '%s\n' "$argument"
done >"$PLKW_RECORD"
STUB
chmod +x "$work/bin/plkw"

failures=0
# check NAME EXPECTED [ARGUMENT...]: runs the script with NAUTILUS_SCRIPT_SELECTED_FILE_PATHS
# as set by the caller and compares the recorded arguments with EXPECTED.
check() {
    local name=$1 expected=$2
    shift 2
    rm -f "$work/record"
    (cd "$work" && PATH="$work/bin:$PATH" PLKW_RECORD="$work/record" "$script" "$@") || {
        echo "FAIL: $name: the script failed" >&2
        failures=$((failures + 1))
        return
    }
    if [[ "$(cat "$work/record")" != "$expected" ]]; then
        echo "FAIL: $name: plkw was given:" >&2
        cat "$work/record" >&2
        failures=$((failures + 1))
    fi
}

# Nautilus ends every path with a newline, the last one too.
export NAUTILUS_SCRIPT_SELECTED_FILE_PATHS="/photos/day 1/IMG 0001.jpg
/photos/-scan.jpeg
/photos/\$HOME * [a] 'q' \"d\".jpg
/photos/album  two
"
check "names with blanks" "--export
--
/photos/day 1/IMG 0001.jpg
/photos/-scan.jpeg
/photos/\$HOME * [a] 'q' \"d\".jpg
/photos/album  two" "IMG 0001.jpg" "-scan.jpeg"

NAUTILUS_SCRIPT_SELECTED_FILE_PATHS="/one/path.jpg"
check "one path without a newline" "--export
--
/one/path.jpg"

# A folder that is not local: no paths, the names given as arguments.
NAUTILUS_SCRIPT_SELECTED_FILE_PATHS=""
check "no paths" "--export
--
first photo.jpg
-second.jpg" "first photo.jpg" "-second.jpg"

if ((failures > 0)); then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "the Nautilus script passes every selection to plkw --export"
