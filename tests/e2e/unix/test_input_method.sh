#!/usr/bin/env bash
# The window as a Japanese user types into it, with an input method on: the
# ibus daemon and its Anthy engine in hiragana mode, on an X server and a
# session bus of the test's own, reached through Qt's own ibus plugin. Real
# key presses (xdotool) type 0O into the characters to leave out and 12 into
# the count, which take no input method and so get the keys as typed; then
# ka into the save dialog's name field, where the input method is back in
# hiragana mode and makes it か. The close stores what was typed.
# Usage: test_input_method.sh PATH/TO/sortena
# Exits 77 (skipped) with a line saying why where ibus, Anthy, an X server
# or a bus cannot be had.
set -euo pipefail

program=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/../xsession.sh"
need_tools --install "ibus ibus-anthy" "the input method test" Xvfb openbox xdotool xprop dbus-daemon ibus-daemon ibus
# The engine is a Python program that runs under Debian's own Python (with
# its GObject bindings), whatever python3 comes first on the caller's PATH.
if [ ! -f /usr/share/ibus/component/anthy.xml ] ||
    ! /usr/bin/python3 -c 'import gi; gi.require_version("IBus", "1.0")' 2>/dev/null; then
    skip "the Anthy engine for ibus cannot run here (apt-get install ibus-anthy python3-gi)"
fi
export PATH="/usr/bin:/bin:$PATH"

x_session
private_home
session_bus

# Anthy starts in hiragana mode (input-mode 0; its default is Latin). The
# settings are a key file of the test's own, read by ibus and the engine.
export GSETTINGS_BACKEND=keyfile
mkdir -p "$XDG_CONFIG_HOME/glib-2.0/settings"
printf '[org/freedesktop/ibus/engine/anthy/common]\ninput-mode=0\n' \
    >"$XDG_CONFIG_HOME/glib-2.0/settings/keyfile"

# The daemon writes its address into a file of the test's own, where the
# program (Qt's plugin), the ibus command and the engine read it: no file
# of the user's is read or written, whatever the machine's ID.
export IBUS_ADDRESS_FILE="$work/ibus-address"
start_helper ibus ibus-daemon --panel=disable --emoji-extension=disable --config=disable
wait_for "the ibus daemon did not answer" 60 ibus list-engine
ibus list-engine | grep -q '^ *anthy - ' || fail "ibus has no Anthy engine: $(ibus list-engine)"
# Anthy made the engine, and ka composed into か (hiragana) before the
# program starts: the first keys typed into the program find it running.
out=$(/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/ibus_ready.py" anthy ka か 60) ||
    fail "the Anthy engine did not compose: $out"
pass "ibus runs with Anthy in hiragana mode"

mkdir "$work/app" "$work/lists"
cp "$program" "$work/app/sortena"
settings="$work/app/sortena.ini"
# Started in the folder that the save dialog opens in.
(cd "$work/lists" && exec env QT_QPA_PLATFORM=xcb QT_IM_MODULE=ibus "$work/app/sortena") \
    >>"$logs/app.log" 2>&1 &
main_window

# Alt+C into the classes, Tab to the characters to leave out; Alt+O into the
# count, which selects its 50.
alive
xdotool key alt+c Tab
xdotool type --delay 50 0O
xdotool key alt+o
xdotool type --delay 50 12
# A tick, Enter generates, Ctrl+S opens the save dialog with the focus in
# its name field.
xdotool key alt+c space Return ctrl+s
dialog=$(find_window "no save dialog after Ctrl+S" 60 '^出力結果の保存$') || exit 1
wait_active "the save dialog" "$dialog"
# Enter takes what Anthy composed (か), a second Enter saves under it.
xdotool type --delay 50 ka
xdotool key Return Return
box=$(find_window "no message box after saving" 60 '^sortena$') || exit 1
wait_active "the message box after saving" "$box"
saved=$(ls -A "$work/lists")
[ "$saved" = "か.txt" ] || fail "ka typed into the save dialog's name saved '$saved', not か.txt"
pass "in the save dialog's name field the input method is on, in hiragana mode: ka gives か"
[ "$(tr -d '\r' <"$work/lists/か.txt" | wc -l)" -eq 12 ] ||
    fail "the saved list holds $(wc -l <"$work/lists/か.txt") lines, not the 12 typed as the count"

xdotool key Return
wait_active "the main window after the message box" "$win"
xdotool key alt+F4
wait_for "the program did not end after Alt+F4" 60 sh -c "! kill -0 $app"
grep -qx 'ExclusionChar=0O' "$settings" ||
    fail "0O typed into the characters to leave out was stored as: $(grep ExclusionChar "$settings")"
grep -qx 'Output=12' "$settings" || fail "12 typed into the count was stored as: $(grep Output "$settings")"
pass "0O and 12 typed with the input method on reach their fields as typed and are stored so"

echo "input method: passed"
