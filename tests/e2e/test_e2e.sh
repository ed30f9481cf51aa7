#!/usr/bin/env bash
# End-to-end test of the real program from outside, as a user drives it: an
# X server (Xvfb) with a window manager (openbox, which owns Alt+F4 and the
# close box), real key presses and clicks through xdotool, and the clipboard
# read with xclip. The program runs from a copy in a temporary folder, with
# its settings file beside it.
# Usage: test_e2e.sh PATH/TO/sortena
# Exits 77 (skipped) with a line saying why when no X server can be started.
set -euo pipefail

program=$(realpath "$1")
for tool in Xvfb openbox xdotool xclip xprop; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIPPED: $tool is not installed; the end-to-end test cannot run"
        exit 77
    fi
done

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'echo "FAILED: line $LINENO: $BASH_COMMAND"' ERR

fail() {
    echo "FAILED: $*"
    for log in "$work"/*.log; do [ -s "$log" ] && { echo "--- $log"; tail -20 "$log"; }; done
    exit 1
}
pass() { echo "ok: $*"; }

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@" >/dev/null 2>&1; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

# A free display number.
display=
for n in $(seq 90 130); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
        display=$n
        break
    fi
done
[ -n "$display" ] || { echo "SKIPPED: no free X display number"; exit 77; }

Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=":$display"
if ! wait_for 15 xprop -root; then
    echo "SKIPPED: no X server could be started here (Xvfb: $(tail -1 "$work/xvfb.log"))"
    exit 77
fi
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
wait_for 15 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window' || fail "openbox did not start"

mkdir "$work/app"
cp "$program" "$work/app/sortena"
settings="$work/app/sortena.ini"
cat >"$settings" <<'INI'
[Setting]
Char1=1
Char2=0
Char3=1
Char4=0
ExclusionChar=xyz
LengthKind=1
PasswordLengthFixed=20
PasswordLengthStart=10
PasswordLengthEnd=12
Output=7
INI

# Starts the copy and waits for its main window; sets app and win.
start_program() {
    (cd "$work" && exec env QT_QPA_PLATFORM=xcb "$work/app/sortena") >>"$work/app.log" 2>&1 &
    app=$!
    pids+=("$app")
    win=$(timeout 20 xdotool search --sync --onlyvisible --name '^ソルテナ$' | head -1) ||
        fail "the main window did not appear"
    activate
}

# Makes the main window the active one; the window manager may still be
# taking it over when it first shows.
activate() {
    wait_for 10 sh -c "xdotool windowactivate --sync $win && [ \"\$(xdotool getactivewindow)\" = $win ]" ||
        fail "the main window could not be activated"
    sleep 0.3
}

# Clicks at a point given in the main window's own coordinates.
click() { xdotool mousemove --window "$win" "$1" "$2" click 1; }

# --- The window, the prepared settings, a generation from the keyboard.
start_program
[ "$(xdotool getwindowname "$win")" = "ソルテナ" ] || fail "caption is $(xdotool getwindowname "$win")"
pass "the window appears with the caption ソルテナ"

# Alt+C into the classes, down to symbols, tick with the space bar; Enter
# presses the generate button.
xdotool key alt+c Down Down Down space Return
sleep 0.5
# Alt+P into the list, Home selects its first entry; then the copy button.
xdotool key alt+p Home
sleep 0.5
click 127 330
wait_for 5 sh -c 'xclip -o -selection clipboard -t UTF8_STRING | grep -q .' || fail "nothing on the clipboard"
password=$(xclip -o -selection clipboard -t UTF8_STRING)
xclip -o -selection clipboard -t TARGETS | grep -qx 'x-kde-passwordManagerHint' ||
    fail "the clipboard lacks the password-manager hint"

# Save the list through the save dialog, to compare it with the clipboard.
click 127 361
timeout 10 xdotool search --sync --onlyvisible --name '^出力結果の保存$' >/dev/null || fail "no save dialog"
sleep 0.5
xdotool type --delay 20 "$work/list"
xdotool key Return
timeout 10 xdotool search --sync --onlyvisible --name '^sortena$' >/dev/null || fail "no message box after saving"
xdotool key Return
wait_for 5 test -s "$work/list.txt" || fail "the list was not saved to list.txt"
mapfile -t lines < <(tr -d '\r' <"$work/list.txt")
[ "${#lines[@]}" -eq 7 ] || fail "the list holds ${#lines[@]} entries, not 7"
[ "$(head -c 2 <(tail -c 2 "$work/list.txt") | od -An -c | tr -d ' ')" = '\r\n' ] || fail "entries do not end with CR LF"
[ "${lines[0]}" = "$password" ] || fail "the clipboard holds $password, the selected entry is ${lines[0]}"
for line in "${lines[@]}"; do
    ((${#line} >= 10 && ${#line} <= 11)) || fail "entry $line is not 10 to 11 characters long"
    [[ ! $line =~ [A-Zxyz] ]] || fail "entry $line holds a character the settings exclude"
done
pass "a keyboard generation fills the list from the prepared settings; Copy puts the selected entry on the clipboard"

# --- Alt+F4 stores every key as shown and ends the program.
activate
xdotool key alt+F4
wait_for 10 sh -c "! kill -0 $app" || fail "the program did not end after Alt+F4"
expected='[Setting]
Char1=1
Char2=0
Char3=1
Char4=1
ExclusionChar=xyz
LengthKind=1
PasswordLengthFixed=20
PasswordLengthStart=10
PasswordLengthEnd=12
Output=7'
[ "$(cat "$settings")" = "$expected" ] || fail "sortena.ini holds: $(cat "$settings")"
pass "Alt+F4 writes every key to sortena.ini and the program ends"

# --- A settings file that cannot be written: a folder in its place.
rm "$settings"
mkdir "$settings"
start_program
xdotool key alt+F4
timeout 10 xdotool search --sync --onlyvisible --name '^sortena$' >/dev/null ||
    fail "no message box when the settings cannot be written"
sleep 0.5
kill -0 "$app" 2>/dev/null || fail "the program ended although its settings were not stored"
[ -d "$settings" ] || fail "the folder in place of the settings file changed"
pass "with the settings unwritable, Alt+F4 shows a message box and the program keeps running"

echo "e2e: 4 passed, 0 failed"
