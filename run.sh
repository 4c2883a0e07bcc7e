#!/usr/bin/env bash
# Installs what Pagelark needs, builds it and runs plkc.
#   ./run.sh                       converts samples/*.jpg into out/samples.pdf
#   ./run.sh FOLDER MASK TARGET    passes the three arguments to plkc
# The desktop window is build/desktop/plkw once this has run.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
scripts/build.sh build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
if (($# == 0)); then
    mkdir -p out
    build/console/plkc samples "*.jpg" out/samples.pdf
    echo "The PDF is $(pwd)/out/samples.pdf; start the window with build/desktop/plkw"
else
    exec build/console/plkc "$@"
fi
