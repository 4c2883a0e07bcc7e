#!/usr/bin/env bash
# Builds and runs the page view's benchmark (bench/thumbnails/ThumbnailBench.cpp): thumbnails
# against full decodes, the peak memory with 10,000 entries, and the window's longest busy
# stretch while scrolling through them. Options go to the program (--photos N, --entries N,
# --width W, --height H, --dir DIR); the photos are made once in build-bench/thumbnails.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/setup.sh
scripts/build.sh build-bench-desktop -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build build-bench-desktop --target bench_thumbnails
exec build-bench-desktop/desktop/bench_thumbnails "$@"
