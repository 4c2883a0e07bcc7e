# Sourced by the tests that install a build tree into a temporary folder. Needs `build`
# (the build tree) and `work` (the test's temporary folder) set. Puts the build's install
# manifest back as it was and removes `work` when the test ends, however it ends; `fail`
# counts a failed check in `failures`.
# shellcheck shell=bash

manifest="$build/install_manifest.txt"
had_manifest=false
if [[ -e "$manifest" ]]; then
    had_manifest=true
    cp -p "$manifest" "$work/install_manifest.txt"
fi
cleanup() {
    if $had_manifest; then
        cp -p "$work/install_manifest.txt" "$manifest"
    else
        rm -f "$manifest"
    fi
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
