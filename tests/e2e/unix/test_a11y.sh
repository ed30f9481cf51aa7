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
source "$(dirname "${BASH_SOURCE[0]}")/../xsession.sh"
need_tools "the accessibility check" Xvfb openbox xdotool xprop dbus-daemon
# Debian's own Python, which has pyatspi, whatever python3 comes first on PATH.
python=/usr/bin/python3
"$python" -c 'import pyatspi' 2>/dev/null ||
    skip "pyatspi is not installed (apt-get install python3-pyatspi at-spi2-core)"
x_session
# A session bus of our own; the accessibility bus is started from it on
# first use, as on a desktop.
session_bus

mkdir "$work/app"
cp "$program" "$work/app/sortena"
(cd "$work" && exec env QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
    "$work/app/sortena") >>"$logs/app.log" 2>&1 &
main_window

"$python" "$check" || fail "the accessibility check failed (its lines are above)"
