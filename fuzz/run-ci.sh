#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time from a seed corpus
# that it makes itself. Any crash, sanitizer report, hang, leak or violated property fails.
# Usage: fuzz/run-ci.sh [SECONDS_PER_TARGET [TARGET...]]
#   (default 60 seconds, every target; the build tree is build-fuzz or $PAGELARK_FUZZ_DIR)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then
    targets=(ProbeFuzzer WriterFuzzer OptionsFuzzer ValuesFuzzer)
fi
dir=${PAGELARK_FUZZ_DIR:-build-fuzz}

# The project's own tree, built with clang and the libFuzzer targets. A tree configured from
# fuzz/ alone (as the targets once were) is configured afresh; its corpus stays.
if grep -qs '^CMAKE_HOME_DIRECTORY:INTERNAL=.*/fuzz$' "$dir/CMakeCache.txt"; then
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles" "$dir/build.ninja" "$dir/.pagelark-options"
fi
scripts/build.sh "$dir" -DCMAKE_CXX_COMPILER=clang++ -DPAGELARK_FUZZ=ON -DBUILD_TESTING=OFF \
    -DPAGELARK_DESKTOP=OFF

# Seeds: hand-made marker sequences, and small files from real encoders.
seeds="$dir/seeds"
rm -rf "$seeds"
mkdir -p "$seeds/probe" "$seeds/writer" "$seeds/options" "$seeds/values" "$seeds/real"
convert -size 16x12 plasma:fractal -seed 3 ppm:"$seeds/real/source.ppm"
real=()
for variant in "baseline:" "progressive:-progressive" "optimized:-optimize" \
               "restart:-restart 1" "arithmetic:-arithmetic" "grey:-grayscale"; do
    name=${variant%%:*}
    # shellcheck disable=SC2086 # the options are meant to split
    cjpeg ${variant#*:} "$seeds/real/source.ppm" >"$seeds/real/$name.jpg"
    real+=("$seeds/real/$name.jpg")
done
convert "$seeds/real/source.ppm" -colorspace CMYK "$seeds/real/cmyk.jpg"
real+=("$seeds/real/cmyk.jpg")
"$dir/fuzz/MakeSeeds" "$seeds/probe" "$seeds/writer" "$seeds/options" "$seeds/values" "${real[@]}"

export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
mkdir -p "$dir/artifacts"
run() {
    local target=$1 maxLength=$2 corpus="$dir/corpus/$1" log="$dir/$1.log"
    if [[ " ${targets[*]} " != *" $target "* ]]; then
        return 0
    fi
    mkdir -p "$corpus"
    if ! "$dir/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len="$maxLength" -print_final_stats=1 -artifact_prefix="$dir/artifacts/$target-" \
        "$corpus" "$seeds/$3" >"$log" 2>&1; then
        tail -n 60 "$log"
        echo "fuzz: $target found a problem; input kept under $dir/artifacts/ (log: $log)"
        return 1
    fi
    local runs
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz: $target ran $runs inputs in ${seconds}s without a finding"
}
run ProbeFuzzer 70000 probe
run WriterFuzzer 40000 writer
run OptionsFuzzer 20000 options
run ValuesFuzzer 200 values
