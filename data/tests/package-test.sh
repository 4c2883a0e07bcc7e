#!/usr/bin/env bash
# Installs a built tree into a temporary prefix and makes the Debian package from it,
# then checks both the way a desktop and Debian's tools will: the exact list of installed
# files, desktop-file-validate, appstreamcli, man --warnings, the icons, the file managers'
# "Combine into PDF" entries, and the package's
# name, fields, contents and lintian's verdict.
# Usage: data/tests/package-test.sh BUILD_DIR VERSION   (a build with the window)
# Leaves nothing behind: the prefix and the package live in a temporary folder, and the
# build's install manifest is put back as it was.
set -euo pipefail

build=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
id=example.pagelark.Pagelark
version=$2
arch=$(dpkg --print-architecture)

work=$(mktemp -d /tmp/pagelark-package.XXXXXX)
source "$source_dir/scripts/tests/install-test-support.sh"

# --- The installed tree -------------------------------------------------------------
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

expected=$(
    cat <<LIST
bin/plkc
bin/plkw
share/applications/$id.desktop
share/bash-completion/completions/plkc
share/doc/pagelark/changelog.gz
share/doc/pagelark/copyright
share/icons/hicolor/128x128/apps/$id.png
share/icons/hicolor/16x16/apps/$id.png
share/icons/hicolor/24x24/apps/$id.png
share/icons/hicolor/256x256/apps/$id.png
share/icons/hicolor/32x32/apps/$id.png
share/icons/hicolor/48x48/apps/$id.png
share/icons/hicolor/64x64/apps/$id.png
share/icons/hicolor/scalable/apps/$id.svg
share/kio/servicemenus/$id.combine.desktop
share/man/man1/plkc.1.gz
share/man/man1/plkw.1.gz
share/metainfo/$id.metainfo.xml
share/nemo/actions/$id.combine.nemo_action
share/pagelark/nautilus-scripts/Combine into PDF
LIST
)
actual=$(cd "$prefix" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
if [[ "$actual" != "$(LC_ALL=C sort <<<"$expected")" ]]; then
    fail "installed files differ from the expected list:"
    diff <(LC_ALL=C sort <<<"$expected") <(echo "$actual") >&2 || true
fi

# The installed console program runs and converts the samples.
if ! "$prefix/bin/plkc" "$source_dir/samples" "*.jpg" "$work/samples.pdf" >"$work/plkc.out" ||
    ! grep -q "^Done, PDF saved as: $work/samples.pdf\$" "$work/plkc.out"; then
    fail "the installed plkc did not convert the samples"
    cat "$work/plkc.out" >&2
fi

desktop="$prefix/share/applications/$id.desktop"
if ! output=$(desktop-file-validate "$desktop" 2>&1) || [[ -n "$output" ]]; then
    fail "desktop-file-validate: $output"
fi
# The entry starts an installed program, taking files, under the icon we install.
grep -qx 'Exec=plkw %F' "$desktop" || fail "the desktop entry does not run 'plkw %F'"
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry's icon is not $id"
grep -qx 'MimeType=image/jpeg;image/png;' "$desktop" || fail "the desktop entry does not take JPEG and PNG files"
# The menu, the file managers' action and the software centre speak plkw's languages.
for language in de es fr it pt_BR; do
    for key in GenericName Comment Keywords; do
        grep -q "^$key\[$language\]=." "$desktop" ||
            fail "the desktop entry has no $key[$language]"
    done
    for file in "$prefix/share/kio/servicemenus/$id.combine.desktop" \
        "$prefix/share/nemo/actions/$id.combine.nemo_action"; do
        grep -q "^Name\[$language\]=." "$file" || fail "$(basename "$file") has no Name[$language]"
    done
    grep -q "<summary xml:lang=\"$language\">" "$prefix/share/metainfo/$id.metainfo.xml" ||
        fail "the AppStream metadata has no summary in $language"
done

# "Combine into PDF" in Dolphin: a service menu. Dolphin reads any desktop entry in
# kio/servicemenus for its MimeType and Actions; written as a hidden application entry, it
# passes desktop-file-validate without a word, and its actions are all Dolphin shows.
servicemenu="$prefix/share/kio/servicemenus/$id.combine.desktop"
if ! output=$(desktop-file-validate "$servicemenu" 2>&1) || [[ -n "$output" ]]; then
    fail "desktop-file-validate (service menu): $output"
fi
for line in 'Type=Application' 'NoDisplay=true' 'X-KDE-ServiceTypes=KonqPopupMenu/Plugin' \
    'MimeType=image/jpeg;image/png;inode/directory;' 'Actions=combineIntoPdf;' \
    '[Desktop Action combineIntoPdf]' 'Name=Combine into PDF' 'Exec=plkw --export %F'; do
    grep -qxF "$line" "$servicemenu" || fail "the service menu lacks '$line'"
done

# In Nemo: an action, a GLib key file. Checked as GLib reads one: groups, then keys with
# values; no duplicate group or key; nothing before the first group.
nemo="$prefix/share/nemo/actions/$id.combine.nemo_action"
if ! output=$(awk '
    /^[[:space:]]*(#|$)/ { next }
    /^\[[^][]+\]$/ { if (seen[$0]++) { print "duplicate group " $0; bad = 1 } group = $0; delete keys; next }
    /^[A-Za-z0-9-]+(\[[A-Za-z0-9_@.-]+\])?[ ]*=/ {
        if (group == "") { print "key before any group: " $0; bad = 1 }
        key = $0; sub(/[ ]*=.*/, "", key)
        if (keys[key]++) { print "duplicate key " key; bad = 1 }
        next
    }
    { print "not a key file line: " $0; bad = 1 }
    END { if (NR == 0) { print "empty" ; bad = 1 } exit bad }
' "$nemo"); then
    fail "the Nemo action is no key file: $output"
fi
[[ "$(head -n 1 "$nemo")" == "[Nemo Action]" ]] || fail "the Nemo action does not begin with [Nemo Action]"
for line in 'Active=true' 'Name=Combine into PDF' 'Exec=plkw --export %F' 'Selection=notnone' \
    'Mimetypes=image/jpeg;image/png;inode/directory;'; do
    grep -qxF "$line" "$nemo" || fail "the Nemo action lacks '$line'"
done

# For Nautilus: a script to copy, executable, that runs plkw --export.
script="$prefix/share/pagelark/nautilus-scripts/Combine into PDF"
[[ -x "$script" ]] || fail "the Nautilus script is not executable"
sh -n "$script" || fail "the Nautilus script does not parse"
grep -q '^exec plkw --export -- "\$@"$' "$script" || fail "the Nautilus script does not run plkw --export"

metainfo="$prefix/share/metainfo/$id.metainfo.xml"
if ! output=$(appstreamcli validate --no-net "$metainfo" 2>&1) || grep -q '^[EW]:' <<<"$output"; then
    fail "appstreamcli validate: $output"
fi
grep -q "<id>$id</id>" "$metainfo" || fail "the AppStream id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the AppStream launchable is not the installed desktop entry"
for program in plkc plkw; do
    grep -q "<binary>$program</binary>" "$metainfo" || fail "AppStream does not provide $program"
done
grep -q '<release version="'"$version"'"' "$metainfo" ||
    fail "AppStream has no release $version"
grep -q '<content_rating type="oars-1.1"' "$metainfo" || fail "AppStream has no content rating"
grep -q '<project_license>MIT</project_license>' "$metainfo" ||
    fail "AppStream does not give the MIT licence"

for page in plkc plkw; do
    file="$prefix/share/man/man1/$page.1.gz"
    if ! output=$(LC_ALL=C.UTF-8 MANROFFSEQ='' man --warnings -E UTF-8 -l -Tutf8 -Z "$file" 2>&1 >/dev/null) ||
        [[ -n "$output" ]]; then
        fail "man --warnings $page.1: $output"
    fi
    text=$(MANWIDTH=80 man -l "$file" 2>/dev/null)
    for section in NAME SYNOPSIS DESCRIPTION "PAGE ORDER" "EXIT STATUS" FILES EXAMPLES LOCKING; do
        grep -q "^$section" <<<"$text" || fail "$page(1) has no $section section"
    done
done

# Every PNG is as large as its folder says; the SVG draws what the largest PNG shows.
for png in "$prefix"/share/icons/hicolor/*x*/apps/$id.png; do
    folder=$(basename "$(dirname "$(dirname "$png")")")
    size=${folder%x*}
    file "$png" | grep -q "PNG image data, $size x $size, 8-bit/color RGBA" ||
        fail "$folder icon: $(file -b "$png")"
done
rsvg-convert -w 256 -h 256 "$prefix/share/icons/hicolor/scalable/apps/$id.svg" -o "$work/svg.png"
# compare answers 1 when the images differ at all; the measure is what counts.
difference=$({ compare -metric RMSE "$work/svg.png" \
    "$prefix/share/icons/hicolor/256x256/apps/$id.png" null: 2>&1 || true; } |
    sed 's/.*(\(.*\))/\1/')
if ! awk -v d="$difference" 'BEGIN { exit !(d < 0.05) }'; then
    fail "the SVG icon differs from the 256 px PNG (RMSE $difference)"
fi

# --- The Debian package ---------------------------------------------------------------
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack failed"; exit 1; }
deb="$work/package/pagelark_${version}_${arch}.deb"
if [[ ! -f "$deb" ]]; then
    fail "no package named $(basename "$deb"): $(ls "$work/package")"
    exit 1
fi

field() { dpkg-deb -f "$deb" "$1"; }
[[ "$(field Package)" == pagelark ]] || fail "Package: $(field Package)"
[[ "$(field Version)" == "$version" ]] || fail "Version: $(field Version)"
[[ "$(field Section)" == graphics ]] || fail "Section: $(field Section)"
[[ -n "$(field Maintainer)" ]] || fail "no Maintainer"
description=$(field Description)
(($(wc -l <<<"$description") > 2)) || fail "no long description: $description"
depends=$(field Depends)
for runtime in libqt6core6 libqt6gui6 libqt6widgets6 libqt6dbus6 libjpeg62-turbo libc6; do
    grep -Eq "(^|, )$runtime( |,|$)" <<<"$depends" || fail "Depends lacks $runtime: $depends"
done
if grep -q -- '-dev' <<<"$depends"; then
    fail "Depends names a development package: $depends"
fi
[[ "$(field Recommends)" == qt6-translations-l10n ]] || fail "Recommends: $(field Recommends)"

dpkg-deb -x "$deb" "$work/root"
packaged=$(cd "$work/root/usr" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
[[ "$packaged" == "$actual" ]] || fail "the package holds other files than the install"
for program in plkc plkw; do
    file "$work/root/usr/bin/$program" | grep -q ', stripped' || fail "$program is not stripped"
done
[[ -f "$work/root/usr/share/doc/pagelark/copyright" ]] || fail "no copyright file"
gzip -t "$work/root/usr/share/doc/pagelark/changelog.gz" || fail "the change log is not gzip"

# lintian runs as an ordinary user (as root it only complains about that), and reports
# errors (E:) as failures; its warnings and notes are shown.
as_user=()
if [[ $(id -u) -eq 0 ]]; then
    chmod -R a+rX "$work"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
# From a folder that user may enter: the build tree can lie under root's own home.
# lintian leaves its ELF caches in /tmp whatever TMPDIR says; the new ones are removed.
caches_before=$(ls -d /tmp/mldbm-* 2>/dev/null || true)
status=0
output=$(cd "$work" && "${as_user[@]}" env HOME="$work" TMPDIR="$work" lintian --fail-on error \
    "$deb" 2>&1) || status=$?
for cache in /tmp/mldbm-*; do
    if [[ -e $cache ]] && ! grep -qxF "$cache" <<<"$caches_before"; then
        rm -f "$cache"
    fi
done
if ((status != 0)); then
    fail "lintian: $output"
elif [[ -n "$output" ]]; then
    echo "lintian: $output"
fi

if ((failures > 0)); then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "installed tree and $(basename "$deb") pass every check"
