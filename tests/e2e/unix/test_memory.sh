#!/usr/bin/env bash
# What the running program keeps in memory once a list is saved and a new one
# made, read from outside as root reads it (/proc/PID/mem): none of the first
# list's 50000 passwords but the one the window still shows, and no 32 bytes
# that, taken as a key, make the first list (memscan). The program runs on an
# X server of the test's own, driven by keys and clicks.
# Usage: test_memory.sh PATH/TO/sortena PATH/TO/memscan
# Exits 77 (skipped) where it cannot run: not root (the program's memory is
# closed to everyone else), or no X server.
set -euo pipefail

program=$(realpath "$1")
memscan=$(realpath "$2")
source "$(dirname "${BASH_SOURCE[0]}")/../xsession.sh"
[ "$(id -u)" -eq 0 ] ||
    skip "only root may read the program's memory (/proc/PID/mem); run the test as root to check it"
need_tools "the memory check" Xvfb openbox xdotool xprop
x_session

mkdir "$work/app"
cp "$program" "$work/app/sortena"
printf '[Setting]\nChar1=1\nChar2=1\nChar3=1\nChar4=1\nLengthKind=0\nPasswordLengthFixed=16\nOutput=50000\n' \
    >"$work/app/sortena.ini"
(cd "$work" && exec env QT_QPA_PLATFORM=xcb "$work/app/sortena") >>"$logs/app.log" 2>&1 &
main_window

# Generate from the list, select its first entry, save the list (the
# program takes the keys and the click in the order they come).
xdotool key Return alt+p Home
xdotool mousemove --window "$win" 127 361 click 1
dialog=$(find_window "no save dialog" 60 '^出力結果の保存$') || exit 1
wait_active "the save dialog" "$dialog"
xdotool type --delay 20 "$work/list"
xdotool key Return
box=$(find_window "no message box after saving" 60 '^sortena$') || exit 1
wait_active "the message box after saving" "$box"
xdotool key Return
wait_for "the list was not saved" 60 test -s "$work/list.txt"
lines=$(wc -l <"$work/list.txt")
[ "$lines" -eq 50000 ] || fail "the saved list holds $lines entries"
shown=$(head -1 "$work/list.txt" | tr -d '\r')

# A new list in place of the first, made once the program has handled the
# keys.
activate_window "the main window after saving" "$win"
xdotool key alt+p Return
keys_handled
kill -0 "$app" || fail "the program has ended"

if ! "$memscan" "$app" "$work/list.txt" "$shown" >"$logs/memscan.log" 2>&1; then
    fail "the first list can still be read from the program's memory (memscan's lines follow)"
fi
tail -1 "$logs/memscan.log"
pass "after a new list, memory holds none of the first list's passwords but the one shown, and no key that makes it"
