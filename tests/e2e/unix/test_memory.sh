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
if [ "$(id -u)" -ne 0 ]; then
    echo "SKIPPED: only root may read the program's memory; run as root to check it"
    exit 77
fi
for tool in Xvfb openbox xdotool xprop; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIPPED: $tool is not installed; the memory check cannot run"
        exit 77
    fi
done

source "$(dirname "${BASH_SOURCE[0]}")/../xsession.sh"

mkdir "$work/app"
cp "$program" "$work/app/sortena"
printf '[Setting]\nChar1=1\nChar2=1\nChar3=1\nChar4=1\nLengthKind=0\nPasswordLengthFixed=16\nOutput=50000\n' \
    >"$work/app/sortena.ini"
(cd "$work" && exec env QT_QPA_PLATFORM=xcb "$work/app/sortena") >>"$work/app.log" 2>&1 &
app=$!
pids+=("$app")
win=$(find_window "the main window did not appear" 20 '^ソルテナ$') || exit 1
wait_for "the main window could not be activated" 10 \
    sh -c "xdotool windowactivate --sync $win && [ \"\$(xdotool getactivewindow)\" = $win ]"
sleep 0.3

# Generate from the list, select its first entry, save the list.
xdotool key Return
sleep 1
xdotool key alt+p Home
sleep 0.3
xdotool mousemove --window "$win" 127 361 click 1
find_window "no save dialog" 10 '^出力結果の保存$' >/dev/null || exit 1
sleep 0.5
xdotool type --delay 20 "$work/list"
xdotool key Return
find_window "no message box after saving" 10 '^sortena$' >/dev/null || exit 1
xdotool key Return
wait_for "the list was not saved" 5 test -s "$work/list.txt"
lines=$(wc -l <"$work/list.txt")
[ "$lines" -eq 50000 ] || fail "the saved list holds $lines entries"
shown=$(head -1 "$work/list.txt" | tr -d '\r')

# A new list in place of the first.
wait_for "the main window could not be activated again" 10 \
    sh -c "xdotool windowactivate --sync $win && [ \"\$(xdotool getactivewindow)\" = $win ]"
xdotool key alt+p Return
sleep 1
kill -0 "$app" || fail "the program has ended"

if ! "$memscan" "$app" "$work/list.txt" "$shown" >"$work/memscan.log" 2>&1; then
    head -20 "$work/memscan.log"
    fail "the first list can still be read from the program's memory"
fi
tail -1 "$work/memscan.log"
pass "after a new list, memory holds none of the first list's passwords but the one shown, and no key that makes it"
