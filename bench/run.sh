#!/usr/bin/env bash
# Benchmarks plkc against the cat floor, img2pdf and ImageMagick on sets it makes itself.
#   bench/run.sh            full sets: 300 x 2.7 MB, 2,000 x 52 KB, 10,000 and 100,000 tiny
#   bench/run.sh --quick    a tenth of each set, 3 rounds
# Other options go to bench/bench.py (--rounds N, --sets large,small, --no-peers,
# --plkc PATH, --dir DIR). Sets and outputs live in build-bench/sets unless --dir is given;
# they need about 4 GB. Exits non-zero when plkc's PDF differs from the model.
set -euo pipefail
cd "$(dirname "$0")/.."

# Debian tools the benchmark uses, installed only when missing.
packages=(img2pdf imagemagick libjpeg-turbo-progs python3 time)
missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if ((${#missing[@]} > 0)); then
    sudo=""
    if [[ $(id -u) -ne 0 ]]; then
        sudo="sudo"
    fi
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
scripts/setup.sh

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
