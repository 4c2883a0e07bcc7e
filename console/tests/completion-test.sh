#!/usr/bin/env bash
# Checks plkc's bash completion in a real bash with bash-completion: options, their values,
# JPEG files and folders as entries, any file after -o and --from-file, names after "--";
# that an install under ~/.local is found on demand; and TAB in an interactive bash.
# Usage: console/tests/completion-test.sh BUILD_DIR
# Leaves nothing behind: everything lives in a temporary folder.
set -uo pipefail

build=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d /tmp/pagelark-completion.XXXXXX)
source "$source_dir/scripts/tests/install-test-support.sh"

# The installed tree, under a home folder of its own, as `cmake --install --prefix ~/.local`
# makes it.
home="$work/home"
mkdir -p "$home"
cmake --install "$build" --prefix "$home/.local" >/dev/null || fail "cmake --install"
installed="$home/.local/share/bash-completion/completions/plkc"
[[ -f $installed ]] || fail "not installed at share/bash-completion/completions/plkc"

files="$work/files"
mkdir -p "$files/folder"
touch "$files/a.jpg" "$files/B.JPEG" "$files/notes.txt" "$files/list.txt"

# Completes the words of `line` (the last one, empty when the line ends with a blank) in a
# fresh bash that loads plkc's completion the way bash-completion does, and prints the
# candidates sorted, one a line.
complete_line() {
    (cd "$files" && env -i HOME="$home" PATH="$home/.local/bin:/usr/bin:/bin" LINE="$1" \
        bash --norc --noprofile -c '
            source /usr/share/bash-completion/bash_completion
            # Answers 124 ("try again") once it has loaded a completion.
            _completion_loader plkc
            read -ra COMP_WORDS <<<"$LINE"
            [[ $LINE == *" " ]] && COMP_WORDS+=("")
            # bash splits "--opt=value" at "=" into three words, as COMP_WORDBREAKS says.
            words=()
            for w in "${COMP_WORDS[@]}"; do
                if [[ $w == -*=* ]]; then
                    words+=("${w%%=*}" "=" "${w#*=}")
                else
                    words+=("$w")
                fi
            done
            COMP_WORDS=("${words[@]}")
            COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
            COMP_LINE=$LINE
            COMP_POINT=${#LINE}
            binding=$(complete -p plkc) || exit 4
            [[ $binding == "complete -F _plkc plkc" ]] || exit 5
            # Called outside of readline, compopt says so on standard error.
            _plkc plkc "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
            printf "%s\n" "${COMPREPLY[@]}" | sort
        ')
}

expect() {
    local line=$1 expected=$2 got
    got=$(complete_line "$line" | tr '\n' ' ')
    got=${got% }
    [[ $got == "$expected" ]] || fail "'$line': expected '$expected', got '$got'"
}

# Options.
expect "plkc --so" "--sort="
expect "plkc --pa" "--pagesize="
expect "plkc --gr" "--gray --grey"
expect "plkc -o out.pdf --q" "--quiet"
expect "plkc --cr" "--creationdate="
expect "plkc --st" "--strip"
expect "plkc --pd" "--pdfa"
count=$(complete_line "plkc --" | wc -l)
[[ $count -eq 23 ]] || fail "plkc --: expected 23 options, got $count"
# Values, joined by "=" or in the next word.
expect "plkc --sort=nat" "natural"
expect "plkc --sort " "name natural none"
expect "plkc --fit=" "fill into"
expect "plkc -f i" "into"
expect "plkc -S L" "Legal Letter"
expect "plkc --pagesize=A" "A3 A4 A5"
expect "plkc --imgsize=r" "resolution"
expect "plkc -s 3" "300dpi"
expect "plkc --creationdate=" "exif"
expect "plkc --title " ""
# Entries: JPEG files (any case of the extension) and folders; any file after -o and
# --from-file.
expect "plkc -o out.pdf " "B.JPEG a.jpg folder"
expect "plkc -o " "B.JPEG a.jpg folder list.txt notes.txt"
expect "plkc --from-file=l" "list.txt"
expect "plkc -- -" ""
expect "plkc a.jpg -- " "B.JPEG a.jpg folder"

# TAB in an interactive bash on a terminal: the completed line is echoed back.
if command -v script >/dev/null; then
    out=$(cd "$files" && printf '%s\n' \
        "source /usr/share/bash-completion/bash_completion" \
        $'plkc --so\t\001echo \n' \
        $'plkc --sort=nat\t\001echo \n' \
        $'plkc -o x.pdf fol\t\001echo \n' \
        "exit" |
        timeout 20 script -qc "env -i HOME=$home TERM=dumb PATH=$home/.local/bin:/usr/bin:/bin bash --norc --noprofile -i" /dev/null |
        tr -d '\r')
    for line in "plkc --sort=" "plkc --sort=natural" "plkc -o x.pdf folder/"; do
        grep -qxF -- "$line" <<<"$out" || fail "interactive: no '$line' in: $out"
    done
else
    fail "script (bsdutils) is missing"
fi

if ((failures > 0)); then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "all completion checks passed"
