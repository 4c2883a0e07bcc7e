#!/usr/bin/env bash
# Checks which package mirror scripts/fresh-root.sh takes, on made-up apt configuration
# folders (nothing is downloaded): the machine's bookworm source in either form, the
# variable that overrides it, and deb.debian.org when there is no such source.
set -euo pipefail
script="$(cd "$(dirname "$0")/.." && pwd)/fresh-root.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# Expect NAME EXPECTED [VARIABLE=VALUE...]: the mirror for the folder $work/NAME.
Expect() {
    local name=$1 expected=$2 got
    shift 2
    got=$(env PAGELARK_MIRROR= PAGELARK_APT_DIR="$work/$name" "$@" "$script" --print-mirror)
    if [[ $got != "$expected" ]]; then
        echo "FAIL $name: got '$got', expected '$expected'"
        failures=$((failures + 1))
    fi
}

# deb822: a security suite, a disabled paragraph, source packages only, then the one.
mkdir -p "$work/deb822/sources.list.d"
cat >"$work/deb822/sources.list.d/debian.sources" <<'END'
Types: deb
URIs: http://security.example/debian-security
Suites: bookworm-security
Components: main

Types: deb
URIs: http://disabled.example/debian
Suites: bookworm
Enabled: no

Types: deb-src
URIs: http://sources.example/debian
Suites: bookworm

# the mirror
types: deb deb-src
URIs: http://mirror.example/debian http://second.example/debian
Suites: bookworm bookworm-updates
Components: main
END
Expect deb822 http://mirror.example/debian

# One-line form: comments, a source line and options are passed over; it comes before
# the deb822 files.
mkdir -p "$work/one-line/sources.list.d"
cat >"$work/one-line/sources.list" <<'END'
# deb http://commented.example/debian bookworm main
deb-src http://sources.example/debian bookworm main
deb http://other.example/debian bookworm-updates main
deb [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] https://list.example/debian bookworm main
END
cp "$work/deb822/sources.list.d/debian.sources" "$work/one-line/sources.list.d/"
Expect one-line https://list.example/debian

# No bookworm source (another release, another distribution), or no apt folder at all.
mkdir -p "$work/other/sources.list.d"
echo "deb http://archive.example/ubuntu jammy main" >"$work/other/sources.list"
Expect other http://deb.debian.org/debian
Expect missing http://deb.debian.org/debian

# The variable wins over the machine's sources.
Expect deb822 http://override.example/debian PAGELARK_MIRROR=http://override.example/debian

if ((failures)); then
    exit 1
fi
echo "fresh-root mirror: every case passed"
