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
for tool in Xvfb openbox xdotool xprop dbus-daemon ibus-daemon ibus; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIPPED: $tool is not installed; the input method test cannot run" \
            "(apt-get install ibus ibus-anthy)"
        exit 77
    fi
done
# The engine is a Python program that runs under Debian's own Python (with
# its GObject bindings), whatever python3 comes first on the caller's PATH.
if [ ! -f /usr/share/ibus/component/anthy.xml ] ||
    ! /usr/bin/python3 -c 'import gi; gi.require_version("IBus", "1.0")' 2>/dev/null; then
    echo "SKIPPED: the Anthy engine for ibus cannot run here (apt-get install ibus-anthy python3-gi)"
    exit 77
fi
export PATH="/usr/bin:/bin:$PATH"

source "$(dirname "${BASH_SOURCE[0]}")/../xsession.sh"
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
ibus-daemon --panel=disable --emoji-extension=disable --config=disable >"$work/ibus.log" 2>&1 &
pids+=("$!")
wait_for "the ibus daemon did not answer" 30 ibus list-engine
ibus list-engine | grep -q '^ *anthy - ' || fail "ibus has no Anthy engine: $(ibus list-engine)"
# Anthy made the engine, and ka composed into か (hiragana) before the
# program starts: the first keys typed into the program find it running.
out=$(/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/ibus_ready.py" anthy ka か 30) ||
    fail "the Anthy engine did not compose: $out"
pass "ibus runs with Anthy in hiragana mode"

mkdir "$work/app" "$work/lists"
cp "$program" "$work/app/sortena"
settings="$work/app/sortena.ini"
# Started in the folder that the save dialog opens in.
(cd "$work/lists" && exec env QT_QPA_PLATFORM=xcb QT_IM_MODULE=ibus "$work/app/sortena") \
    >>"$work/app.log" 2>&1 &
app=$!
pids+=("$app")
win=$(find_window "the main window did not appear" 20 '^ソルテナ$') || exit 1
active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
wait_for "the main window could not be activated" 10 \
    sh -c "xdotool windowactivate --sync $win; [ \"\$(xdotool getactivewindow)\" = $win ]"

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
dialog=$(find_window "no save dialog after Ctrl+S" 20 '^出力結果の保存$') || exit 1
wait_for "the save dialog did not become the active window" 10 active "$dialog"
# Enter takes what Anthy composed (か), a second Enter saves under it.
xdotool type --delay 50 ka
xdotool key Return Return
find_window "no message box after saving" 20 '^sortena$' >/dev/null || exit 1
saved=$(ls -A "$work/lists")
[ "$saved" = "か.txt" ] || fail "ka typed into the save dialog's name saved '$saved', not か.txt"
pass "in the save dialog's name field the input method is on, in hiragana mode: ka gives か"
[ "$(tr -d '\r' <"$work/lists/か.txt" | wc -l)" -eq 12 ] ||
    fail "the saved list holds $(wc -l <"$work/lists/か.txt") lines, not the 12 typed as the count"

xdotool key Return
wait_for "the message box did not close on Enter" 10 active "$win"
xdotool key alt+F4
wait_for "the program did not end after Alt+F4" 10 sh -c "! kill -0 $app"
grep -qx 'ExclusionChar=0O' "$settings" ||
    fail "0O typed into the characters to leave out was stored as: $(grep ExclusionChar "$settings")"
grep -qx 'Output=12' "$settings" || fail "12 typed into the count was stored as: $(grep Output "$settings")"
pass "0O and 12 typed with the input method on reach their fields as typed and are stored so"

echo "input method: passed"
