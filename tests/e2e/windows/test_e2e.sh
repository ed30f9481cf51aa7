#!/usr/bin/env bash
# End-to-end test of the Windows programs under wine, from the unpacked zip,
# on an X server of the test's own with openbox: start, About, tick, type,
# generate, copy (wine shares the clipboard with X), save through the
# system's save dialog and message box, close; sortena.ini beside
# sortena.exe in the ANSI code page; settings files from a Japanese Windows
# (Shift_JIS, UTF-16) read and kept byte for byte; the log-off question
# (wineboot --end-session) stores the settings; sortena-cli.exe prints its
# passwords.
# Usage: test_e2e.sh ZIP [BUILT_PROGRAM]
#   BUILT_PROGRAM: the build's sortena.exe; a zip older than it is refused
#   (pack it again: cpack -G ZIP).
# Needs WINEPREFIX (scripts/wine-prefix). With SORTENA_E2E_SHOTS naming a
# folder, pictures of the screen go there (main.png, saved.png, failed.png).
# Exits 77 where no X server starts.
set -euo pipefail

zip=$(realpath "$1")
if [ -n "${2:-}" ] && [ "$2" -nt "$zip" ]; then
    echo "FAILED: $zip is older than $2: pack it again (cpack -G ZIP in the build folder)"
    exit 1
fi
: "${WINEPREFIX:?WINEPREFIX names the prefix (scripts/wine-prefix)}"
# shellcheck source=tests/e2e/xsession.sh
source "$(dirname "${BASH_SOURCE[0]}")/../xsession.sh"
need_tools "the end-to-end test of the Windows programs" Xvfb openbox xdotool xclip xprop wine wineserver
x_session --screen 1024x768x24
export WINEDEBUG=-all

# On a failure, what the screen showed: the programs' windows and, where
# SORTENA_E2E_SHOTS names a folder and ImageMagick is there, a picture.
shot() {
    if [ -n "${SORTENA_E2E_SHOTS:-}" ] && command -v import >/dev/null; then
        import -window root "$SORTENA_E2E_SHOTS/$1.png" 2>/dev/null &&
            echo "screen: $SORTENA_E2E_SHOTS/$1.png"
    fi
}
# At the end of a failed test, before the X server goes.
failed_screen() {
    {
        echo "windows of the programs:"
        for w in $(xdotool search --onlyvisible --classname '^sortena' 2>/dev/null); do
            echo "  $w $(xprop -id "$w" _NET_WM_NAME WM_CLASS 2>/dev/null | tr '\n' ' ')"
        done
        echo "the active window: $(xdotool getactivewindow 2>/dev/null), the focus: $(xdotool getwindowfocus 2>/dev/null)"
        shot failed
    } >&2
}

mkdir "$work/app"
(cd "$work/app" && cmake -E tar xf "$zip")
folder=$(echo "$work"/app/sortena-*-win64)
[ -f "$folder/sortena.exe" ] && [ -f "$folder/sortena-cli.exe" ] ||
    fail "the zip lacks the programs: $(ls -R "$work/app")"
grep -q '^MIT License' "$folder/LICENSE.txt" && [ -f "$folder/THIRD-PARTY-NOTICES.txt" ] ||
    fail "the zip lacks the licence or the third-party notices: $(ls "$folder")"
settings="$folder/sortena.ini"

# The programs' windows, the keyboard focus, start_wine_program.
# shellcheck source=tests/e2e/windows/wine_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine_session.sh"
# A failed test's windows, before the X server goes.
at_exit=('[ "$status" -eq 0 ] || failed_screen' "${at_exit[@]}")
clipboard() { timeout 30 xclip -o -selection clipboard 2>/dev/null; }
start_program() { start_wine_program "$folder/sortena.exe" "${1:-}"; }
ended() { ! kill -0 "$app" 2>/dev/null; }

# --- A first start: no settings file; tick, type, generate, copy, save.
start_program
pass "sortena.exe from the zip shows its window under wine and takes keys (About: Alt+A, Escape)"
shot main
# Alt+C, the first class (lowercase), tick; the exclusions field; Enter
# generates; Alt+P, Home selects the first password; Ctrl+C copies it.
keys alt+c space Tab
xdotool type --delay 60 "xyz"
keys Return alt+p Home ctrl+c
wait_for "nothing on the clipboard after Ctrl+C" 60 sh -c "timeout 30 xclip -o -selection clipboard | grep -q ."
password=$(clipboard)
[[ $password =~ ^[a-w]{8}$ ]] ||
    fail "the clipboard holds '$password', not a password of 8 lowercase letters without x, y, z"
pass "tick, exclusions, Enter and Ctrl+C: the clipboard holds the selected password"

# The save dialog: the name is typed and read back (Home, Shift+End,
# Ctrl+C) until the field holds it whole, since the dialog too may lose
# the first keys.
keys ctrl+s
dialog=$(find_window "no save dialog after Ctrl+S" 60 '^出力結果の保存$') || exit 1
focus "$dialog" "the save dialog"
name='Z:'"${work//\//\\}"'\app\list.txt'
name_copied() { [ "$(clipboard)" = "$name" ]; }
for _ in $(seq 1 10); do
    keys Home shift+End BackSpace
    xdotool type --delay 30 "$name"
    keys Home shift+End ctrl+c
    copied=$SECONDS
    until name_copied || ((SECONDS >= copied + 10)); do sleep 0.2; done
    name_copied && break
done
name_copied || fail "the save dialog's name field holds '$(clipboard)', not $name"
keys Return
box=$(find_window "no message box after saving" 60 '^sortena$') || exit 1
shot saved
focus "$box" "the message box"
keys Return
wait_for "the message box did not close on Enter" 60 window_gone "$box"
wait_for "the list was not saved" 60 test -s "$work/app/list.txt"
mapfile -t lines < <(tr -d '\r' <"$work/app/list.txt")
[ "${#lines[@]}" -eq 50 ] || fail "the list holds ${#lines[@]} entries, not 50"
[ "${lines[0]}" = "$password" ] || fail "the first entry is ${lines[0]}, the clipboard held $password"
[ "$(head -c 3 "$work/app/list.txt" | od -An -tx1 | tr -d ' ')" != efbbbf ] ||
    fail "the list starts with UTF-8's byte-order mark in code page 1252"
pass "Ctrl+S saves the list through the system's save dialog; the system's message box (captioned as the program's file name) tells it"

# --- Closing stores every key, in the ANSI code page with CR LF lines.
focus "$win" "the main window"
keys alt+F4
wait_for "sortena.exe did not end after Alt+F4" 60 ended
expected=$'[Setting]\r\nChar1=1\r\nChar2=0\r\nChar3=0\r\nChar4=0\r\nExclusionChar=xyz\r\nLengthKind=0\r\nPasswordLengthFixed=8\r\nPasswordLengthStart=8\r\nPasswordLengthEnd=128\r\nOutput=50\r\n'
printf '%s' "$expected" >"$work/expected.ini"
cmp -s "$settings" "$work/expected.ini" || fail "sortena.ini holds: $(od -c "$settings" | head -20)"
pass "Alt+F4 stores the ten keys beside sortena.exe (CR LF, code page 1252)"

# --- Files from a Japanese Windows are kept byte for byte where nothing
# changed: Shift_JIS (code page 932) and UTF-16 with its byte-order mark.
sjis_text=$'[Setting]\r\nChar1=1\r\nChar2=1\r\nChar3=1\r\nChar4=0\r\nExclusionChar=ソルテナ\r\nLengthKind=1\r\nPasswordLengthFixed=8\r\nPasswordLengthStart=10\r\nPasswordLengthEnd=20\r\nOutput=30\r\n'
printf '%s' "$sjis_text" | iconv -f UTF-8 -t CP932 >"$settings"
cp "$settings" "$work/sjis.ini"
start_program ja_JP.UTF-8
# The exclusions field shows the Japanese text (copied from it whole).
keys alt+c Tab Home shift+End ctrl+c
wait_for "the exclusions field does not hold ソルテナ (the clipboard: $(clipboard))" 60 \
    sh -c '[ "$(timeout 30 xclip -o -selection clipboard)" = ソルテナ ]'
keys alt+F4
wait_for "sortena.exe did not end after Alt+F4" 60 ended
cmp -s "$settings" "$work/sjis.ini" || fail "the Shift_JIS file changed: $(od -c "$settings" | head)"
pass "a Shift_JIS sortena.ini (code page 932) is read and kept byte for byte"

{ printf '\xff\xfe'; printf '%s' "$sjis_text" | iconv -f UTF-8 -t UTF-16LE; } >"$settings"
cp "$settings" "$work/utf16.ini"
start_program
keys alt+F4
wait_for "sortena.exe did not end after Alt+F4" 60 ended
cmp -s "$settings" "$work/utf16.ini" || fail "the UTF-16 file changed"
pass "a UTF-16 sortena.ini is kept byte for byte"

# --- The log-off question: the settings are stored, and the program ends.
start_program
keys alt+c Down space
keys_handled
wineboot --end-session >/dev/null 2>&1 || true
wait_for "sortena.exe did not end at the end of the session" 120 ended
iconv -f UTF-16LE -t UTF-8 <(tail -c +3 "$settings") | grep -q '^Char2=0' ||
    fail "the end of the session did not store the settings: $(iconv -f UTF-16LE -t UTF-8 <(tail -c +3 "$settings"))"
pass "the log-off question stores the settings"

# --- sortena-cli.exe prints its passwords.
rm -f "$settings" "$folder/sortena-cli.ini"
out=$(wine "$folder/sortena-cli.exe" -n 5 -l 16 -c luds </dev/null 2>"$logs/cli.log" | tr -d '\r')
mapfile -t passwords <<<"$out"
[ "${#passwords[@]}" -eq 5 ] || fail "sortena-cli.exe printed ${#passwords[@]} lines: $out"
for p in "${passwords[@]}"; do
    [[ $p =~ ^[[:graph:]]{16}$ ]] || fail "sortena-cli.exe printed '$p', not 16 printable characters"
done
pass "sortena-cli.exe -n 5 -l 16 -c luds prints five passwords of 16"

# On a Japanese Windows it speaks Japanese, in the ANSI code page (932).
help=$(LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 wine "$folder/sortena-cli.exe" --help </dev/null 2>>"$logs/cli.log" |
    tr -d '\r' | iconv -f CP932 -t UTF-8)
help=${help%%$'\n'*}
[ "$help" = "使い方: sortena-cli [オプション]..." ] || fail "sortena-cli.exe --help on a Japanese Windows begins: $help"
pass "sortena-cli.exe speaks Japanese on a Japanese Windows, in code page 932"
