#!/usr/bin/env bash
# Configures and builds one build tree quietly; prints the build's output only when it
# fails. Usage: scripts/build.sh DIR [cmake options]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
shift
if [[ ! -f "$dir/build.ninja" ]]; then
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
fi
if ! output=$(cmake --build "$dir" -- --quiet 2>&1); then
    printf '%s\n' "$output"
    exit 1
fi
