#!/usr/bin/env bash
# Benchmarks plkc against the cat floor, img2pdf and ImageMagick on sets it makes itself.
#   bench/run.sh            full sets: 300 x 2.7 MB, 2,000 x 52 KB, 10,000 and 100,000 tiny
#   bench/run.sh --quick    a tenth of each set, 3 rounds
# Other options go to bench/bench.py (--rounds N, --sets large,small, --no-peers,
# --plkc PATH, --dir DIR). Sets and outputs live in build-bench/sets unless --dir is given;
# they need about 4 GB. Exits non-zero when plkc's PDF differs from the model.
set -euo pipefail
cd "$(dirname "$0")/.."

# The build tools and the Debian tools the benchmark uses (img2pdf, ImageMagick, cjpeg, GNU
# time), each installed only when missing.
scripts/setup.sh --bench

scripts/build.sh build-bench -DCMAKE_BUILD_TYPE=Release -DPAGELARK_DESKTOP=OFF -DBUILD_TESTING=OFF
plkc=(--plkc build-bench/console/plkc)
workdir=(--dir build-bench/sets)
for arg in "$@"; do
    case "$arg" in
    --plkc | --plkc=*) plkc=() ;;
    --dir | --dir=*) workdir=() ;;
    esac
done
exec /usr/bin/python3 bench/bench.py "${plkc[@]}" "${workdir[@]}" "$@"
