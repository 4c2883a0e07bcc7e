#!/usr/bin/env bash
# Runs one command in a fresh Debian 12 root, as a new user's machine would run it.
#
#   scripts/fresh-root.sh ./run.sh
#   scripts/fresh-root.sh ./test.sh
#   scripts/fresh-root.sh 'bench/run.sh --quick'
#
# Makes a minimal Debian 12 root (debootstrap --variant=minbase bookworm; the first run keeps
# it as a tarball in $PAGELARK_ROOT_CACHE, by default ~/.cache/pagelark, for the next runs),
# clones the committed tree of this repository into it, and runs the command there as root
# from the clone's top folder, with no standard input. Prints the command's last lines and
# its exit status, and exits with that status. The root is removed afterwards; the whole
# output is kept in a log file named at the end. Needs root and the network (it installs
# packages), so it is not part of the test command.
#
# The packages come from the Debian mirror that this machine's apt uses for bookworm, or
# from the one PAGELARK_MIRROR names; with neither, from deb.debian.org. (PAGELARK_APT_DIR
# names another apt configuration folder than /etc/apt, for scripts/tests.)
#   scripts/fresh-root.sh --print-mirror   prints the mirror a run would use, and exits
set -euo pipefail

# The first mirror of a "deb" source for the suite bookworm in the apt configuration folder
# $1: sources.list and sources.list.d/*.list in the one-line form
#   deb [option=value ...] URI SUITE COMPONENT...
# then sources.list.d/*.sources in the deb822 form, paragraphs of fields
#   Types: deb deb-src / URIs: URI... / Suites: SUITE... / Enabled: no (left out)
# Prints nothing when there is none.
AptMirror() {
    local apt=$1 lists=() stanzas=() file
    [[ -f $apt/sources.list ]] && lists+=("$apt/sources.list")
    for file in "$apt"/sources.list.d/*.list; do
        [[ -f $file ]] && lists+=("$file")
    done
    for file in "$apt"/sources.list.d/*.sources; do
        [[ -f $file ]] && stanzas+=("$file")
    done
    {
        if ((${#lists[@]})); then
            sed -e 's/#.*//' -e 's/\[[^]]*\]//' "${lists[@]}" |
                awk '$1 == "deb" && $3 == "bookworm" { print $2 }'
        fi
        if ((${#stanzas[@]})); then
            awk '
                function take() {
                    if (enabled && types ~ /(^| )deb( |$)/ && suites ~ /(^| )bookworm( |$)/) {
                        split(uris, uri, " ")
                        print uri[1]
                    }
                    types = uris = suites = ""
                    enabled = 1
                }
                FNR == 1 { take() }
                /^[ \t]*#/ { next }
                /^[ \t]*$/ { take(); next }
                {
                    field = tolower($0); sub(/:.*/, "", field)
                    value = $0; sub(/^[^:]*:[ \t]*/, "", value); gsub(/[ \t]+/, " ", value)
                    if (field == "types") types = value
                    else if (field == "uris") uris = value
                    else if (field == "suites") suites = value
                    else if (field == "enabled") enabled = tolower(value) != "no"
                }
                END { take() }' "${stanzas[@]}"
        fi
    } | grep -m 1 -E '^(https?|file):' || true
}

mirror=${PAGELARK_MIRROR:-$(AptMirror "${PAGELARK_APT_DIR:-/etc/apt}")}
mirror=${mirror:-http://deb.debian.org/debian}
if [[ ${1:-} == --print-mirror ]]; then
    echo "$mirror"
    exit 0
fi

if (($# != 1)); then
    echo "usage: $0 'COMMAND'   (run in the top folder of a fresh clone, in a fresh root)" >&2
    echo "       $0 --print-mirror" >&2
    exit 2
fi
if [[ $(id -u) -ne 0 ]]; then
    echo "$0: must run as root (debootstrap, chroot and mounts)" >&2
    exit 2
fi
command=$1
repo=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
cache=${PAGELARK_ROOT_CACHE:-$HOME/.cache/pagelark}
tarball=$cache/bookworm-minbase.tar

if [[ ! -f $tarball ]]; then
    if ! command -v debootstrap >/dev/null; then
        DEBIAN_FRONTEND=noninteractive apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
            debootstrap >/dev/null
    fi
    mkdir -p "$cache"
    staging=$(mktemp -d /var/tmp/pagelark-bootstrap.XXXXXX)
    trap 'rm -rf "$staging"' EXIT
    echo "Making a minimal Debian 12 root from $mirror (kept in $tarball)..."
    debootstrap --variant=minbase bookworm "$staging" "$mirror" >"$staging.log" 2>&1 ||
        { tail -n 20 "$staging.log"; exit 1; }
    rm -f "$staging.log"
    rm -rf "$staging"/var/cache/apt/archives/*.deb
    tar -C "$staging" -cf "$tarball.part" . && mv "$tarball.part" "$tarball"
    rm -rf "$staging"
    trap - EXIT
fi

root=$(mktemp -d /var/tmp/pagelark-root.XXXXXX)
log=$(mktemp /var/tmp/pagelark-fresh-root.XXXXXX.log)
mounted=()
cleanup() {
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount -l "${mounted[i]}" 2>/dev/null || true
    done
    # Tests may leave nothing behind, but a broken one could leave an immutable file.
    chattr -R -i -a "$root" 2>/dev/null || true
    rm -rf "$root"
}
trap cleanup EXIT

tar -C "$root" -xf "$tarball"
chmod 755 "$root" # as a real root is, so that apt and other users can reach its files
for target in proc sys dev dev/pts; do
    case $target in
        proc) mount -t proc proc "$root/proc" ;;
        sys) mount -t sysfs sysfs "$root/sys" ;;
        dev) mount --rbind /dev "$root/dev" && mount --make-rslave "$root/dev" ;;
        dev/pts) continue ;; # part of the recursive bind above
    esac
    mounted+=("$root/$target")
done
mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
mounted+=("$root/tmp")
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
git clone --quiet --no-hardlinks "$repo" "$root/root/pagelark"

echo "Running '$command' in a fresh Debian 12 root ($root)..."
status=0
chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb CI="${CI:-}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    /bin/bash -c 'cd /root/pagelark && eval "$1"' fresh-root "$command" \
    </dev/null >"$log" 2>&1 || status=$?
tail -n 25 "$log"
if [[ $command == ./run.sh* ]] && [[ -f $root/root/pagelark/out/samples.pdf ]]; then
    echo "out/samples.pdf: $(stat -c %s "$root/root/pagelark/out/samples.pdf") bytes"
fi
echo "exit status: $status (whole output: $log)"
exit "$status"
