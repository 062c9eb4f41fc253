#!/usr/bin/env bash
# The generated bash completion, asked as bash asks it: each row is a command
# line with the cursor at its end and the candidates expected (in any order).
#   bash_completion_test.sh COMPLETION_SCRIPT
set -uo pipefail
script=${1:?completion script}
# shellcheck source=/dev/null
source "$script" || { echo "cannot load $script"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir sub
touch a.pcx B.PCX c.txt pcx

failures=0

# Splits the line as bash does for completion: at blanks, and around "="
# when "=" is one of COMP_WORDBREAKS.
complete_line() {
    local line=$1 token
    local -a tokens
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMP_WORDS=()
    read -ra tokens <<< "$line"
    for token in "${tokens[@]}"; do
        if [[ $COMP_WORDBREAKS == *=* ]]; then
            while [[ $token == *=* ]]; do
                COMP_WORDS+=("${token%%=*}" "=")
                token=${token#*=}
            done
            [[ -n $token ]] && COMP_WORDS+=("$token")
        else
            COMP_WORDS+=("$token")
        fi
    done
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _tornquil tornquil "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
}

sorted() { printf '%s\n' "$@" | LC_ALL=C sort | tr '\n' ' '; }

expect() {
    local line=$1 expected
    shift
    complete_line "$line"
    expected=$(sorted "$@")
    local got
    got=$(sorted "${COMPREPLY[@]}")
    if [[ $got != "$expected" ]]; then
        echo "FAIL [$line]: expected {$expected} got {$got}"
        ((failures++))
    fi
}

# Names, matched without regard to case, offered in lower case with "=" when
# they take a value.
expect "tornquil --bmp-" --bmp-bpp= --bmp-compression= --bmp-color-table=
expect "tornquil --BMP-COLOR" --bmp-color-table=
expect "tornquil --png-inter" --png-interlaced
expect "tornquil --no-sub" --no-subfolders
# Help and version only as the first argument.
expect "tornquil --he" --help --height= --height-unit=
expect "tornquil -i a.pcx --he" --height= --height-unit=

# Keyword values from the switch's table; bit depths from the format's list.
expect "tornquil --resize-algorithm=b" box bilinear bspline bicubic
expect "tornquil --bmp-color-table=E" exact
expect "tornquil --wm-font-effect=s" strikethrought
expect "tornquil --wm-text-position=bottom" bottomleft bottomcenter bottomright
expect "tornquil --bmp-compression=z" zip zlib1 zlib6 zlib9
expect "tornquil --bmp-bpp=" 0 1 4 8 16 24 32
expect "tornquil --bmp-bpp=1" 1 16
expect "tornquil -i a.pcx --file-timestamp=" current original custom
expect "tornquil --width=8"

# Files and folders: -i offers folders and PCX files of any case.
expect "tornquil -i " sub a.pcx B.PCX
expect "tornquil --input=" sub a.pcx B.PCX
expect "tornquil -o " sub
expect "tornquil --output=s" sub
expect "tornquil --wm-image=c" c.txt
expect "tornquil --profile=p" pcx
expect "tornquil -c " bmp

# Font families from fontconfig, quoted for the shell.
if fc-list : family 2>/dev/null | grep -qx "Liberation Sans"; then
    complete_line "tornquil --wm-font=liberation"
    [[ " ${COMPREPLY[*]} " == *' Liberation\ Sans '* ]] ||
        { echo "FAIL: font families: ${COMPREPLY[*]}"; ((failures++)); }
fi

# After a finished switch, the names again; a stray word gets nothing.
complete_line "tornquil -i a.pcx "
[[ " ${COMPREPLY[*]} " == *" --greyscale "* && " ${COMPREPLY[*]} " != *" --help "* ]] ||
    { echo "FAIL: names after a finished switch: ${COMPREPLY[*]}"; ((failures++)); }
expect "tornquil -i a.pcx stray"

# A bash without "=" among its word breaks completes the whole word.
COMP_WORDBREAKS=${COMP_WORDBREAKS//=/}
expect "tornquil --bmp-bpp=3" --bmp-bpp=32
expect "tornquil --jpg-chroma=h" --jpg-chroma=high

if ((failures)); then
    echo "$failures completion case(s) failed"
    exit 1
fi
echo "bash completion: all cases passed"
