#!/usr/bin/env bash
# Configures and builds one build tree. Configures again whenever the options differ from
# the last configuration of that tree. The build's own progress lines are kept quiet;
# compiler warnings and errors are shown.
# Usage: scripts/build.sh DIR [cmake options]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
shift
stamp=$dir/.pagelark-options
options=$(printf '%s\n' "$@")
if [[ ! -f "$dir/build.ninja" || ! -f "$stamp" || "$(cat "$stamp")" != "$options" ]]; then
    rm -f "$stamp"
    if ! output=$(cmake -S . -B "$dir" -G Ninja "$@" 2>&1); then
        printf '%s\n' "$output"
        exit 1
    fi
    printf '%s' "$options" >"$stamp"
fi
status=0
output=$(cmake --build "$dir" -- --quiet 2>&1) || status=$?
if [[ -n "$output" ]]; then
    printf '%s\n' "$output"
fi
exit "$status"
