#!/usr/bin/env bash
# Installs what the tests need, builds with warnings as errors, and runs every test: the
# normal build, then the same suite under AddressSanitizer and UndefinedBehaviorSanitizer,
# then the fuzzers for a bounded time. (`ctest -LE 'slow|machine'` in a build tree is the
# quick loop.)
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh --tests

scripts/build.sh build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DPAGELARK_WERROR=ON
ctest --test-dir build --output-on-failure -j2

scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DPAGELARK_SANITIZE=ON -DBUILD_TESTING=ON \
    -DPAGELARK_WERROR=ON
ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=1 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j2

if [[ -x fuzz/run-ci.sh ]]; then
    fuzz/run-ci.sh
fi
