#!/usr/bin/env bash
# Checks plkc's bash completion in a real bash with bash-completion against plkc's own table
# of options (as PlkcOptionTable prints it): every long and short option, every value each
# offers; papers in any case, values after bundled short options, JPEG files and folders as
# entries, a PDF as the three-argument form's target, any file after -o and --from-file,
# names after "--"; that an install under ~/.local is found on demand; and TAB in an
# interactive bash.
# Usage: console/tests/completion-test.sh BUILD_DIR OPTION_TABLE_PROGRAM
# Leaves nothing behind: everything lives in a temporary folder.
set -uo pipefail

build=$(cd "$1" && pwd)
table_program=$2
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
touch "$files/a.jpg" "$files/B.JPEG" "$files/notes.txt" "$files/list.txt" "$files/old.pdf"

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

# Every option of plkc's table, and what each offers as its value.
sorted_words() { tr ' ' '\n' <<<"$1" | grep -v '^$' | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//'; }
all_files="B.JPEG a.jpg folder list.txt notes.txt old.pdf"
entries="B.JPEG a.jpg folder"
table=$("$table_program") || fail "$table_program"
[[ -n $table ]] || fail "the table of options is empty"
long=() short=()
while IFS=$'\t' read -r name letter takes kind words; do
    if [[ $takes == value ]]; then
        long+=("--$name=")
    else
        long+=("--$name")
    fi
    [[ $letter != - ]] && short+=("-$letter")
    case $kind in
        words) offered=$(sorted_words "$words") ;;
        files) offered=$all_files ;;
        text) offered="" ;;
        none) offered=$entries ;;
    esac
    if [[ $takes == value ]]; then
        expect "plkc --$name=" "$offered"
        expect "plkc -o out.pdf --$name " "$offered"
    else
        expect "plkc -o out.pdf --$name " "$offered"
    fi
    if [[ $letter != - ]]; then
        expect "plkc -o out.pdf -$letter " "$offered"
        # Bundled behind an option without a value.
        [[ $letter != q ]] && expect "plkc -o out.pdf -q$letter " "$offered"
    fi
done <<<"$table"
# The short names are unique (--grey and --gray share one).
short_list=$(printf '%s\n' "${short[@]}" | LC_ALL=C sort -u | tr '\n' ' ')
expect "plkc --" "$(sorted_words "${long[*]} --")"
expect "plkc -" "$(sorted_words "$short_list ${long[*]} --")"

# Options by a beginning.
expect "plkc --so" "--sort="
expect "plkc --gr" "--gray --grey"
expect "plkc -o out.pdf --q" "--quiet"
# Values: joined by "=" or in the next word, in any case, in the case they were begun.
expect "plkc --sort=nat" "natural"
expect "plkc --pagesize=l" "legal letter"
expect "plkc --pagesize=LE" "LEgal LEtter"
expect "plkc -S L" "Legal Letter"
expect "plkc -S a" "a3 a4 a5"
expect "plkc --pages=a" "a3 a4 a5"
# A beginning of two options offers the values of neither.
expect "plkc --pag=a" ""
# Page label styles are told apart by their case.
expect "plkc --page-labels=R" "Roman"
expect "plkc --page-l=r" "roman"
expect "plkc --page-labels=L" "Letters"
expect "plkc --bookmarks=f" "file"
expect "plkc -f I" "Into"
expect "plkc -s 3" "300dpi"
expect "plkc --imgsize=R" "Resolution"
# Values after bundled short options: in the next word, or joined to the bundle.
expect "plkc -aS " "A3 A4 A5 Legal Letter"
expect "plkc -qaS le" "legal letter"
expect "plkc -aSl" "-aSlegal -aSletter"
expect "plkc -qf" ""
expect "plkc -qo " "$all_files"
# A value that begins with "-" is still the option's value.
expect "plkc -o -- " "$entries"
# Entries: JPEG files (any case of the extension) and folders; any file after -o and
# --from-file.
expect "plkc -o " "$all_files"
expect "plkc --from-file=l" "list.txt"
expect "plkc -- -" ""
expect "plkc a.jpg -- " "$entries"
# The three-argument form: its target is a PDF (or a folder on the way to one); with -o
# anywhere on the line every name is an entry.
expect "plkc folder '*.jpg' " "folder old.pdf"
expect "plkc --sort natural folder x o" "old.pdf"
expect "plkc folder x " "folder old.pdf"
expect "plkc a.jpg B.JPEG " "folder old.pdf"
expect "plkc -o x.pdf a.jpg B.JPEG " "$entries"

# TAB in an interactive bash on a terminal: the completed line is echoed back.
if command -v script >/dev/null; then
    out=$(cd "$files" && printf '%s\n' \
        "source /usr/share/bash-completion/bash_completion" \
        $'plkc --so\t\001echo \n' \
        $'plkc --sort=nat\t\001echo \n' \
        $'plkc -o x.pdf fol\t\001echo \n' \
        $'plkc --pagesize=lett\t\001echo \n' \
        $'plkc -aS leg\t\001echo \n' \
        $'plkc folder x ol\t\001echo \n' \
        "exit" |
        timeout 20 script -qc "env -i HOME=$home TERM=dumb PATH=$home/.local/bin:/usr/bin:/bin bash --norc --noprofile -i" /dev/null |
        tr -d '\r')
    for line in "plkc --sort=" "plkc --sort=natural" "plkc -o x.pdf folder/" \
        "plkc --pagesize=letter" "plkc -aS legal" "plkc folder x old.pdf"; do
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
