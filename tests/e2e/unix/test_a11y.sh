#!/usr/bin/env bash
# The program as a screen reader meets it: on an X server of its own, with a
# session D-Bus and the AT-SPI accessibility bus, a check (a11y_check.py,
# through pyatspi) reads the role, the name and the state of every control
# in tab order, after real key presses.
# Usage: test_a11y.sh PATH/TO/sortena
# Exits 77 (skipped) with a line saying why where no X server or no bus can
# be started.
set -euo pipefail

program=$(realpath "$1")
check="$(dirname "$(realpath "${BASH_SOURCE[0]}")")/a11y_check.py"
for tool in Xvfb openbox xdotool xprop dbus-daemon; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIPPED: $tool is not installed; the accessibility check cannot run"
        exit 77
    fi
done
# Debian's own Python, which has pyatspi, whatever python3 comes first on PATH.
python=/usr/bin/python3
if ! "$python" -c 'import pyatspi' 2>/dev/null; then
    echo "SKIPPED: pyatspi is not installed (apt-get install python3-pyatspi at-spi2-core)"
    exit 77
fi

source "$(dirname "${BASH_SOURCE[0]}")/../xsession.sh"

# A session bus of our own; the accessibility bus is started from it on
# first use, as on a desktop.
session_bus

mkdir "$work/app"
cp "$program" "$work/app/sortena"
(cd "$work" && exec env QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
    "$work/app/sortena") >>"$work/app.log" 2>&1 &
app=$!
pids+=("$app")
win=$(find_window "the main window did not appear" 20 '^ソルテナ$') || exit 1
wait_for "the main window could not be activated" 10 \
    sh -c "xdotool windowactivate --sync $win && [ \"\$(xdotool getactivewindow)\" = $win ]"

"$python" "$check" || fail "the accessibility check failed (its lines are above)"
