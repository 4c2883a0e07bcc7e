#!/usr/bin/env bash
# Brings plkw's translation files (desktop/translations/pagelark_LANGUAGE.ts) up to date with
# the texts of the sources, through Qt 6's lupdate (qt6-l10n-tools).
# Usage: scripts/update-translations.sh [--check]
#   --check changes nothing: it runs lupdate on copies of the files and fails, naming each,
#   when a text of the sources is new, has vanished, or has no finished translation.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
lupdate=/usr/lib/qt6/bin/lupdate
[[ -x $lupdate ]] || lupdate=$(command -v lupdate)
languages=(de es fr it pt_BR)
# plkw's own code; its tests and build tools show nothing to users.
sources=("$root"/desktop/plkw.cpp "$root"/desktop/app "$root"/desktop/list "$root"/desktop/window
         "$root"/desktop/export "$root"/desktop/pages)

if [[ ${1:-} != --check ]]; then
    for language in "${languages[@]}"; do
        "$lupdate" -silent -locations none -no-obsolete -extensions cpp,h,ui -I "$root/desktop" "${sources[@]}" \
            -target-language "$language" -ts "$root/desktop/translations/pagelark_$language.ts"
    done
    exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for language in "${languages[@]}"; do
    committed="$root/desktop/translations/pagelark_$language.ts"
    copy="$work/pagelark_$language.ts"
    cp "$committed" "$copy"
    # Without -no-obsolete: a vanished text stays in the copy, marked "vanished".
    "$lupdate" -silent -locations none -extensions cpp,h,ui -I "$root/desktop" "${sources[@]}" \
        -target-language "$language" -ts "$copy"
    if ! cmp -s "$committed" "$copy"; then
        echo "pagelark_$language.ts is not up to date with the sources:"
        diff -u "$committed" "$copy" | grep -E '^[-+][^-+]' | head -n 40 || true
        failed=1
    fi
    if grep -n -E 'type="(unfinished|vanished|obsolete)"' "$copy"; then
        echo "pagelark_$language.ts has unfinished or vanished messages (above)"
        failed=1
    fi
done
exit $failed
