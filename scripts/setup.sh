#!/usr/bin/env bash
# Installs the Debian packages that Pagelark needs, and only those that are missing.
# Usage: scripts/setup.sh [--tests] [--bench]
#   --tests adds what the test suite uses, --bench what bench/run.sh uses
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-qpa-plugins libjpeg62-turbo-dev
          libpng-dev zlib1g-dev qt6-l10n-tools qt6-translations-l10n)
for group in "$@"; do
    case "$group" in
    --tests)
        packages+=(libgtest-dev libgmock-dev qpdf poppler-utils libjpeg-turbo-progs imagemagick
                   mupdf-tools clang clang-format libclang-rt-14-dev e2fsprogs acl attr ghostscript
                   libgs-common desktop-file-utils appstream lintian dpkg-dev file man-db
                   librsvg2-bin bash-completion dbus bindfs fuse3 golang-1.19-src) ;;
    --bench)
        packages+=(img2pdf imagemagick libjpeg-turbo-progs python3 time) ;;
    *)
        echo "usage: scripts/setup.sh [--tests] [--bench]" >&2
        exit 2 ;;
    esac
done

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if ((${#missing[@]} == 0)); then
    exit 0
fi

sudo=""
if [[ $(id -u) -ne 0 ]]; then
    sudo="sudo"
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
$sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
