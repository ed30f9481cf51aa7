#!/usr/bin/env bash
# sortena-cli.exe in a console window: its messages reach a Japanese user as
# the characters they are, whatever code page the console has, and its
# passwords as they are. Wine gives a program a console where it runs in a
# terminal; the test runs it in a pseudo-terminal of script(1), whose side
# reads UTF-8.
# Usage: test_console.sh SORTENA_CLI_EXE
# Needs WINEPREFIX (scripts/wine-prefix). Exits 77 without script(1) or wine.
set -euo pipefail

cli=$1
: "${WINEPREFIX:?WINEPREFIX names the prefix (scripts/wine-prefix)}"
for tool in script wine; do
    command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed"; exit 77; }
done
export WINEDEBUG=-all

# Runs the program in a terminal, Japanese, and prints what the terminal
# showed without the terminal's control sequences and carriage returns.
in_console() {
    env -u LC_ALL LANG=ja_JP.UTF-8 LC_MESSAGES=ja_JP.UTF-8 LC_CTYPE=C.UTF-8 \
        script -qec "$(printf '%q ' wine "$cli" "$@")" /dev/null </dev/null |
        sed -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' -e 's/\r//g'
}

failed=0
check() { # WHAT, EXPECTED LINE, SHOWN
    if grep -qxF -- "$2" <<<"$3"; then
        echo "ok: $1"
    else
        echo "FAILED: $1: expected the line \"$2\"; the console showed:"
        printf '%s\n' "$3"
        failed=1
    fi
}

shown=$(in_console -n 0 || true)
check "a usage error in Japanese" "使い方は sortena-cli --help で表示されます。" "$shown"

shown=$(in_console -n 3 -l 12 -c u -x "")
lines=$(grep -cxE '[A-Z]{12}' <<<"$shown" || true)
if [ "$lines" -eq 3 ]; then
    echo "ok: three passwords"
else
    echo "FAILED: three passwords of 12 capitals; the console showed:"
    printf '%s\n' "$shown"
    failed=1
fi
exit "$failed"
