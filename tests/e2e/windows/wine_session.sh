# shellcheck shell=bash
# Sourced by the tests of the Windows programs under wine, after
# xsession.sh: the programs' windows found by their names, the keyboard
# focus waited for, a program started and waited for until it takes keys.
# Wine's own processes of the prefix end with the test.

# A visible window of the programs whose UTF-8 name (_NET_WM_NAME) matches
# the pattern, or nothing. (Wine writes the plain name in the locale's
# encoding, which a locale that this system lacks turns into "?".)
window_named() {
    local pattern=$1 w name
    for w in $(xdotool search --onlyvisible --classname '^sortena' 2>/dev/null); do
        name=$(xprop -id "$w" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p')
        if [[ $name =~ $pattern ]]; then
            echo "$w"
            return 0
        fi
    done
    return 1
}
# The same, polled for up to SECONDS; fails naming STEP on time-out.
find_window() {
    local step=$1 seconds=$2 pattern=$3
    local deadline=$((SECONDS + seconds))
    while :; do
        alive
        window_named "$pattern" && return 0
        ((SECONDS < deadline)) || fail "$step (waited ${seconds}s)"
        sleep 0.2
    done
}
window_gone() { ! xdotool search --onlyvisible --classname '^sortena' 2>/dev/null | grep -qx "$1"; }

# Wine's desktop process (explorer.exe, which also keeps the clipboard)
# lives as long as the prefix's wineserver and draws on the X server it
# started on: one left by a test just before would keep the programs'
# clipboard on that test's X server. Waits until that wineserver has gone,
# so that the programs start their own on ours.
timeout 120 wineserver -w || fail "the prefix's wineserver of an earlier run did not end (waited 120s)"
at_exit+=('wineserver -k 2>/dev/null || true')

keys() {
    alive
    xdotool key --delay 60 "$@"
}
# Waits until the window has the keyboard focus. The window manager makes
# a window of wine's active by asking wine to take the focus (WM_TAKE_FOCUS),
# which wine does in its own time; keys sent before it go nowhere.
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
take_focus() {
    has_focus "$1" || xdotool windowactivate "$1" >/dev/null 2>&1
    has_focus "$1"
}
focus() { wait_for "$2 did not take the keyboard focus" 60 take_focus "$1"; }

# Waits until the program has handled the keys sent before: the About dialog
# (Alt+A) shows only after them; Escape closes it again.
keys_handled() {
    local about
    keys alt+a
    about=$(find_window "no About dialog after Alt+A" 60 '^バージョン情報$') || exit 1
    focus "$about" "the About dialog"
    keys Escape
    wait_for "the About dialog did not close on Escape" 60 window_gone "$about"
    focus "$win" "the main window"
}

# start_wine_program EXE [LOCALE]: starts the window program in the
# background (its own session, no terminal: a wine process keeps its
# caller's pipes open; its output in $logs/app.log), sets app and win, and
# waits until it takes keys: wine maps the window before it handles input,
# and keys sent then are lost. Alt+A opens the About dialog, which changes
# nothing, so it is pressed until the dialog shows, and closed again.
start_wine_program() {
    setsid env LANG="${2:-C.UTF-8}" LC_ALL="${2:-C.UTF-8}" wine "$1" </dev/null >>"$logs/app.log" 2>&1 &
    app=$!
    pids+=("$app")
    win=$(find_window "the main window did not appear" 120 '^ソルテナ$') || exit 1
    local about='' deadline=$((SECONDS + 180)) pressed
    while [ -z "$about" ]; do
        ((SECONDS < deadline)) || fail "the main window took no keys (Alt+A opened no About dialog)"
        focus "$win" "the main window"
        keys alt+a
        pressed=$SECONDS
        until about=$(window_named '^バージョン情報$') || ((SECONDS >= pressed + 10)); do
            alive
            sleep 0.2
        done
    done
    focus "$about" "the About dialog"
    keys Escape
    wait_for "the About dialog did not close on Escape" 60 window_gone "$about"
    focus "$win" "the main window"
}
