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
# The helpers: work, logs, pids, fail, pass, wait_for, find_window,
# main_window; the X server and the window manager.
source "$(dirname "${BASH_SOURCE[0]}")/../xsession.sh"
need_tools "the end-to-end test" Xvfb openbox xdotool xclip xprop xwininfo
x_session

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
# With an argument, the copy in that folder (relative to $work, entered one
# folder at a time, so that it may be longer than a path can be) is started
# from there as ./sortena.
start_program() {
    if [ $# -eq 0 ]; then
        (cd "$work" && exec env QT_QPA_PLATFORM=xcb "$work/app/sortena") >>"$logs/app.log" 2>&1 &
    else
        (
            cd "$work"
            IFS=/ read -ra steps <<<"$1"
            for step in "${steps[@]}"; do cd "$step"; done
            exec env QT_QPA_PLATFORM=xcb ./sortena
        ) >>"$logs/app.log" 2>&1 &
    fi
    main_window
}

# Makes the main window the active one again.
activate() { activate_window "the main window" "$win"; }
# The window of that name, once it is the active one (keys go there).
active_window() {
    local found
    found=$(find_window "$1" 60 "$2") || exit 1
    wait_active "$2" "$found"
    echo "$found"
}
# Whether another window than the given one is the active one.
other_active() {
    local active
    active=$(xdotool getactivewindow 2>/dev/null) && [ -n "$active" ] && [ "$active" != "$1" ]
}
# Closes the message box that the window shows (Enter): the main window is
# the active one again, and the program runs on.
lives_on() {
    keys Return
    activate
    kill -0 "$app" 2>/dev/null || fail "the program ended $1"
}
# Ends the program (SIGTERM, or the signal given).
stop_program() {
    kill -s "${1:-TERM}" "$app"
    wait "$app" 2>/dev/null || true
}

# Clicks at a point given in the main window's own coordinates.
click() {
    alive
    xdotool mousemove --window "$win" "$1" "$2" click 1
}

# Twice the centre of a window's frame, "x y": its place and size as X has
# them, grown by the frame the window manager says it put around it.
frame_centre() {
    local geometry extents
    geometry=$(xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
        /Width:/ {w = $NF} /Height:/ {h = $NF} END {print x, y, w, h}')
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    read -r x y w h <<<"$geometry"
    read -r left right top bottom <<<"$extents"
    echo $((2 * (x - left) + w + left + right)) $((2 * (y - top) + h + top + bottom))
}
# Whether the window's frame is centred on the main window's, within a pixel.
centred_on_main() {
    read -r ax ay <<<"$(frame_centre "$1")"
    read -r mx my <<<"$(frame_centre "$win")"
    local dx=$((ax - mx)) dy=$((ay - my))
    ((dx >= -2 && dx <= 2 && dy >= -2 && dy <= 2))
}

# Sends keys to whichever window has the focus.
keys() {
    alive
    xdotool key "$@"
}

# The program's visible X windows: its windows, and no more. A control made a
# native window of its own would count too.
x_windows() { xdotool search --onlyvisible --pid "$app" 2>/dev/null | wc -l; }
has_x_windows() { [ "$(x_windows)" -eq "$1" ]; }
expect_x_windows() {
    wait_for "$2: the program has $(x_windows) visible X windows, not $1" 30 has_x_windows "$1"
}

# The clipboard's content as the given target; empty when there is none.
clipboard() { timeout 30 xclip -o -selection clipboard -t "$1" 2>/dev/null; }
clipboard_has_text() { clipboard UTF8_STRING | grep -q .; }

# --- The window, the prepared settings, a generation from the keyboard.
start_program
caption=$(xdotool getwindowname "$win")
[ "$caption" = "ソルテナ" ] || fail "caption is $caption"
pass "the window appears with the caption ソルテナ"
# No maximise: the window's hints leave the window manager neither resizing
# nor maximising (openbox then marks its maximise button disabled).
allowed=$(xprop -id "$win" _NET_WM_ALLOWED_ACTIONS)
[[ $allowed != *MAXIMIZE* && $allowed != *RESIZE* ]] || fail "the window manager allows: $allowed"
[ "$(xprop -id "$win" _MOTIF_WM_HINTS | sed 's/.*= //')" = "0x3, 0x2c, 0x3a, 0x0, 0x0" ] ||
    fail "the window's Motif hints are $(xprop -id "$win" _MOTIF_WM_HINTS)"
expect_x_windows 1 "the main window alone"
keys alt+a
about=$(find_window "no About dialog after Alt+A" 60 '^バージョン情報$') || exit 1
expect_x_windows 2 "the main window and the About dialog"
allowed=$(xprop -id "$about" _NET_WM_ALLOWED_ACTIONS)
[[ $allowed != *MAXIMIZE* && $allowed != *RESIZE* ]] || fail "the window manager allows the About dialog: $allowed"
wait_for "the About dialog is not centred on the main window ($(frame_centre "$about") against $(frame_centre "$win"), doubled)" \
    30 centred_on_main "$about"
keys Escape
activate
expect_x_windows 1 "after the About dialog"
pass "neither the main window nor the About dialog can be maximised or resized"
grep -Eq '^Max core file size +0 +0 ' "/proc/$app/limits" ||
    fail "the program may write a core file: $(grep 'core file' "/proc/$app/limits")"
pass "a crash would write no core file"

# Alt+C into the classes, down to symbols, tick with the space bar; Enter
# presses the generate button.
# (The program handles keys and clicks in the order they come: the list is
# full before Home selects in it.)
keys alt+c Down Down Down space Return
# Alt+P into the list, Home selects its first entry; then the copy button.
keys alt+p Home
click 127 330
wait_for "nothing on the clipboard after Copy" 30 clipboard_has_text
password=$(clipboard UTF8_STRING)
clipboard TARGETS | grep -qx 'x-kde-passwordManagerHint' ||
    fail "the clipboard lacks the password-manager hint"

# Save the list through the save dialog, to compare it with the clipboard.
click 127 361
active_window "no save dialog after a click on the save button" '^出力結果の保存$' >/dev/null
alive
xdotool type --delay 20 "$work/list"
keys Return
active_window "no message box after saving" '^sortena$' >/dev/null
expect_x_windows 2 "the main window and the message box"
keys Return
wait_for "the list was not saved to list.txt" 30 test -s "$work/list.txt"
mapfile -t lines < <(tr -d '\r' <"$work/list.txt")
[ "${#lines[@]}" -eq 7 ] || fail "the list holds ${#lines[@]} entries, not 7"
[ "$(tail -c 2 "$work/list.txt" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "entries do not end with CR LF"
[ "${lines[0]}" = "$password" ] || fail "the clipboard holds $password, the selected entry is ${lines[0]}"
for line in "${lines[@]}"; do
    ((${#line} >= 10 && ${#line} <= 11)) || fail "entry $line is not 10 to 11 characters long"
    [[ ! $line =~ [A-Zxyz] ]] || fail "entry $line holds a character the settings exclude"
done
pass "a keyboard generation fills the list from the prepared settings; Copy puts the selected entry on the clipboard"

# --- Alt+F4 stores every key as shown and ends the program.
activate
keys alt+F4
wait_for "the program did not end after Alt+F4" 60 sh -c "! kill -0 $app"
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
keys alt+F4
box=$(active_window "no message box when the settings cannot be written" '^sortena$')
wait_for "the message box is not centred on the main window ($(frame_centre "$box") against $(frame_centre "$win"), doubled)" \
    30 centred_on_main "$box"
pass "the About dialog and the message boxes are centred on the main window"
lives_on "although its settings were not stored"
stop_program
[ -d "$settings" ] || fail "the folder in place of the settings file changed"
pass "with the settings unwritable, Alt+F4 shows a message box and the program keeps running"

# --- A settings file its user may write, in a folder the user may not (a
# shared install): the close writes it and the program ends.
rmdir "$settings"
printf '[Setting]\nOutput=9\n' >"$settings"
chmod 0666 "$settings"
chmod 0555 "$work/app"
start_program
keys alt+F4
wait_for "the program did not end after Alt+F4 with its folder read-only" 60 sh -c "! kill -0 $app"
chmod 0755 "$work/app"
grep -qx 'Output=9' "$settings" && grep -qx 'Char1=0' "$settings" ||
    fail "sortena.ini holds: $(cat "$settings")"
pass "in a folder that may not be written, a writable sortena.ini is written at the close"

# --- The end asked by the system: SIGTERM (a session or a service manager)
# and SIGHUP (the terminal gone) store the settings as a close does and end
# the program, also from within a dialog; where the store fails, it ends all
# the same, without a question.
printf '[Setting]\nOutput=9\n' >"$settings"
for signal in TERM HUP; do
    start_program
    # The first class ticked; the About dialog shows once the tick is made.
    keys alt+c space alt+a
    find_window "no About dialog before SIG$signal" 60 '^バージョン情報$' >/dev/null || exit 1
    kill -s "$signal" "$app"
    wait_for "the program did not end on SIG$signal" 60 sh -c "! kill -0 $app"
    grep -qx 'Char1=1' "$settings" && grep -qx 'Output=9' "$settings" ||
        fail "after SIG$signal sortena.ini holds: $(cat "$settings")"
    printf '[Setting]\nOutput=9\n' >"$settings"
done
rm "$settings"
mkdir "$settings"
start_program
kill -s TERM "$app"
wait_for "the program did not end on SIGTERM with its settings unwritable" 60 sh -c "! kill -0 $app"
rmdir "$settings"
grep -q 'に書き込めません' "$logs/app.log" || fail "no word of the failed store on standard error"
pass "SIGTERM and SIGHUP store the settings and end the program, also from a dialog and where the store fails"

# --- A read-only install: neither sortena.ini nor its folder may be written
# by the user (as root, the program runs as the user nobody), nor the home
# where the settings would go instead. The close shows the message once and
# the program ends; the file stays as it was.
mkdir "$work/ro"
cp "$program" "$work/ro/sortena"
printf '[Setting]\nOutput=9\n' >"$work/ro/sortena.ini"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    chmod 0755 "$work"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
else
    chmod 0444 "$work/ro/sortena.ini"
    chmod 0555 "$work/ro"
fi
(cd "$work/ro" && exec "${as_user[@]}" env QT_QPA_PLATFORM=xcb HOME="$work/ro" ./sortena) >>"$logs/app.log" 2>&1 &
main_window " from a read-only install"
keys alt+c space alt+F4
active_window "no message box when closing a read-only install" '^sortena$' >/dev/null
keys Return
wait_for "the program did not end after the message of a read-only install" 60 sh -c "! kill -0 $app"
chmod 0755 "$work/ro"
[ "$(cat "$work/ro/sortena.ini")" = "$(printf '[Setting]\nOutput=9')" ] ||
    fail "the read-only install's sortena.ini changed: $(cat "$work/ro/sortena.ini")"
pass "a read-only install shows that its settings cannot be written, and closes"

# --- The same install with a home of the user's: the sortena.ini beside
# the program (a team's presets) is shown, and the close keeps the settings
# in ~/.config/sortena/sortena.ini, the user's alone, without a message.
mkdir -m 0777 "$work/home"
chmod 0555 "$work/ro"
(cd "$work/ro" && exec "${as_user[@]}" env QT_QPA_PLATFORM=xcb HOME="$work/home" ./sortena) >>"$logs/app.log" 2>&1 &
main_window " from a read-only install with a home of its user's"
keys alt+c space alt+F4
wait_for "the program did not end after Alt+F4 with its settings in the user's home" 60 sh -c "! kill -0 $app"
chmod 0755 "$work/ro"
users=$work/home/.config/sortena/sortena.ini
grep -qx 'Output=9' "$users" && grep -qx 'Char1=1' "$users" ||
    fail "the user's settings hold: $(cat "$users" 2>&1)"
[ "$(stat -c %a "$users")" = 600 ] || fail "the user's settings file has mode $(stat -c %a "$users")"
[ "$(cat "$work/ro/sortena.ini")" = "$(printf '[Setting]\nOutput=9')" ] ||
    fail "the read-only install's sortena.ini changed: $(cat "$work/ro/sortena.ini")"
chmod 0700 "$work"
pass "a read-only install shows the presets beside it and keeps the settings in the user's home"

# --- A file size limit below the settings file's size (ulimit -f 1: 1024
# bytes): the store fails with the message, the program keeps running, and
# the file keeps every byte, its foreign section once.
{
    printf '[Setting]\nOutput=9\n\n[Foreign]\n'
    for i in $(seq 1 40); do printf 'Line%02d=kept by another program, byte for byte\n' "$i"; done
} >"$settings"
cp "$settings" "$work/limited.copy"
(cd "$work" && ulimit -f 1 && exec env QT_QPA_PLATFORM=xcb "$work/app/sortena") >>"$logs/app.log" 2>&1 &
main_window " under a file size limit"
keys alt+c space alt+F4
active_window "no message box when storing past the file size limit" '^sortena$' >/dev/null
lives_on "storing past the file size limit"
cmp -s "$settings" "$work/limited.copy" || fail "the settings file changed under the limit: $(cat "$settings")"
[ "$(ls -A "$work/app" | tr '\n' ' ')" = "sortena sortena.ini " ] || fail "the folder holds: $(ls -A "$work/app")"
stop_program KILL
pass "under a file size limit the store fails with the message, and the program and the file live on"

# --- The program in a folder whose name is Shift_JIS bytes (from a Windows
# archive), and in one whose path is longer than the system's 4096 bytes:
# its settings are written beside it, nowhere else.
sjis=$'\x83\x5c\x83\x8b\x83\x65\x83\x69'
mkdir "$work/$sjis"
cp "$program" "$work/$sjis/sortena"
start_program "$sjis"
keys alt+F4
wait_for "the program in a Shift_JIS folder did not end" 60 sh -c "! kill -0 $app"
grep -qx 'Output=50' "$work/$sjis/sortena.ini" || fail "no sortena.ini in the Shift_JIS folder"
deep=
for i in $(seq 1 40); do deep+="${deep:+/}$(printf 'd%.0s' $(seq 1 120))"; done
(cd "$work" && IFS=/ read -ra steps <<<"$deep" && for step in "${steps[@]}"; do mkdir "$step" && cd "$step"; done &&
    cp "$program" sortena)
start_program "$deep"
keys alt+F4
wait_for "the program in a deep folder did not end" 60 sh -c "! kill -0 $app"
(cd "$work" && IFS=/ read -ra steps <<<"$deep" && for step in "${steps[@]}"; do cd "$step"; done &&
    grep -qx 'Output=50' sortena.ini) || fail "no sortena.ini in the deep folder"
[ -z "$(find "$work" -maxdepth 1 -name '*.ini' -o -maxdepth 1 -name '.ini')" ] ||
    fail "a settings file outside the program's folder: $(ls -a "$work")"
pass "in a Shift_JIS folder and in one deeper than 4096 bytes, the settings go beside the program"

# --- Links planted by another user in a shared folder (mode 1777, like
# /tmp): one at the settings file, one at the list's name, both to a file of
# the user's. Neither is followed: the close and the save fail with their
# messages, and the user's file stays as it was. Only root can make a link
# another user's.
if [ "$(id -u)" -eq 0 ]; then
    mkdir -m 1777 "$work/shared"
    cp "$program" "$work/shared/sortena"
    printf 'the user'"'"'s notes\n' >"$work/notes.txt"
    ln -s "$work/notes.txt" "$work/shared/sortena.ini"
    ln -s "$work/notes.txt" "$work/shared/list.txt"
    chown -h 23456:23456 "$work/shared/sortena.ini" "$work/shared/list.txt"
    (cd "$work" && exec env QT_QPA_PLATFORM=xcb "$work/shared/sortena") >>"$logs/app.log" 2>&1 &
    main_window " from the shared folder"
    keys alt+c space Return
    click 127 361
    dialog=$(active_window "no save dialog in the shared folder" '^出力結果の保存$')
    alive
    xdotool type --delay 20 "$work/shared/list"
    keys Return
    # The dialog's question, whether to replace the existing list.txt, takes
    # the focus from the dialog: Alt+Y says yes.
    wait_for "no question whether to replace list.txt" 60 other_active "$dialog"
    keys alt+y
    active_window "no message box after saving through a planted link" '^sortena$' >/dev/null
    keys Return
    activate
    keys alt+F4
    active_window "no message box when closing with a planted link" '^sortena$' >/dev/null
    lives_on "although its settings file is another user's link"
    stop_program
    [ "$(cat "$work/notes.txt")" = "the user's notes" ] || fail "the user's file was written: $(cat "$work/notes.txt")"
    [ "$(ls -A "$work/shared" | sort | tr '\n' ' ')" = "list.txt sortena sortena.ini " ] ||
        fail "the shared folder holds: $(ls -A "$work/shared")"
    pass "links planted by another user in a shared folder are not followed by the close or the save"
else
    echo "skipped: links of another user can only be planted by root"
fi

echo "e2e: passed"
