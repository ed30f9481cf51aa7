#!/usr/bin/env bash
# The real program as a native Wayland client (Qt's wayland platform) under
# weston, the reference compositor, which like GNOME leaves the title bar to
# the program:
#  - under a headless weston, at scale 1 and 2: the window appears at the
#    size it asks for, title bar included (read from weston's scene graph);
#  - under a weston nested in an X server of the test's own (its x11
#    backend), driven by real key presses and clicks through that X server:
#    type into a field, generate, copy (the clipboard offers the secret
#    mark, read with wl-paste), maximise with weston's own shortcut
#    (Super+Shift+M: the program goes on at its size), and close with the
#    title bar's close button: the settings are stored.
# Headless weston takes no input from outside, hence the nested one for the
# keys and clicks.
# Usage: test_wayland.sh PATH/TO/sortena
# Exits 77 (skipped) with a line saying why where weston or X cannot start.
set -euo pipefail

program=$(realpath "$1")
for tool in weston weston-debug wl-paste Xvfb xdotool xprop; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIPPED: $tool is not installed; the Wayland test cannot run"
        exit 77
    fi
done

# The X server (no window manager) and the helpers: work, pids, fail, pass,
# wait_for, DISPLAY.
XSESSION_NO_WM=1 XSESSION_SCREEN=1280x900x24 source "$(dirname "${BASH_SOURCE[0]}")/../xsession.sh"

export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
# No on-screen keyboard, no panel: the whole output is the desktop.
cat >"$work/weston.ini" <<'INI'
[core]
idle-time=0
[shell]
panel-position=none
[input-method]
path=/bin/true
INI

mkdir "$work/app"
cp "$program" "$work/app/sortena"
settings="$work/app/sortena.ini"
printf '[Setting]\nChar1=1\nChar2=0\nChar3=1\nChar4=0\nLengthKind=0\nPasswordLengthFixed=12\nOutput=5\n' \
    >"$settings"

# Starts weston with the given backend options on a socket of its own.
start_weston() {
    local socket=$1
    shift
    weston --socket="$socket" --config="$work/weston.ini" --debug "$@" \
        >"$work/weston-$socket.log" 2>&1 &
    weston_pid=$!
    pids+=("$weston_pid")
    local deadline=$((SECONDS + 15))
    until [ -S "$XDG_RUNTIME_DIR/$socket" ]; do
        if ! kill -0 "$weston_pid" 2>/dev/null || ((SECONDS >= deadline)); then
            echo "SKIPPED: weston could not start ($*): $(tail -1 "$work/weston-$socket.log")"
            exit 77
        fi
        sleep 0.1
    done
    export WAYLAND_DISPLAY=$socket
}

start_program() {
    (cd "$work/app" && exec env QT_QPA_PLATFORM=wayland ./sortena) >>"$work/app.log" 2>&1 &
    app=$!
    pids+=("$app")
}

# The main window's place on weston's output, "x1 y1 x2 y2", from weston's
# scene graph, which names it with its application ID (the program's desktop
# ID, as its menu entry is named); empty while it has none.
window_geometry() {
    timeout 5 weston-debug scene-graph 2>/dev/null |
        awk "/top-level window '$1' of com\\.example\\.sortena/ { found = 1; next }
             found && /position:/ { gsub(/[(),>-]/, \" \"); print \$2, \$3, \$4, \$5; exit }"
}
window_size_is() {
    local geometry
    geometry=$(window_geometry "$1")
    [ -n "$geometry" ] || return 1
    read -r x1 y1 x2 y2 <<<"$geometry"
    [ $((x2 - x1)) -eq "$2" ] && [ $((y2 - y1)) -eq "$3" ]
}
alive_program() {
    kill -0 "$app" 2>/dev/null || fail "the program has ended: $(tail -3 "$work/app.log")"
}

# The window is the client area (500 x 447) and its own title bar (30).
width=500
height=477

# --- Headless weston, at scale 1 and 2.
for scale in 1 2; do
    start_weston "headless-$scale" --backend=headless-backend.so --width=1024 --height=768 \
        --scale="$scale"
    start_program
    wait_for "the window did not appear at ${width}x${height} under a headless weston at scale $scale" 20 \
        window_size_is 'ソルテナ' "$width" "$height"
    alive_program
    pass "under a headless weston at scale $scale the window appears at the size it asks for"
    kill "$app" "$weston_pid"
    wait "$app" "$weston_pid" 2>/dev/null || true
done

# --- Weston nested in our X server: real keys and clicks.
start_weston nested --backend=x11-backend.so --use-pixman --width=1024 --height=768
wait_for "weston's window did not appear on our X server" 15 \
    sh -c 'xdotool search --class weston | grep -q .'
start_program
wait_for "the window did not appear at ${width}x${height} under a nested weston" 20 \
    window_size_is 'ソルテナ' "$width" "$height"
read -r wx wy _ _ <<<"$(window_geometry 'ソルテナ')"
# weston's window (at 0,0, 1024 x 768) follows the pointer once it has
# entered it from outside.
xdotool mousemove 1200 850
sleep 0.2
xdotool mousemove 10 10
sleep 0.2
# Clicks at a point of the window (title bar included), keys to its focus.
click() {
    alive
    alive_program
    xdotool mousemove $((wx + $1)) $((wy + $2)) click 1
    sleep 0.3
}
keys() {
    alive
    alive_program
    xdotool key "$@"
    sleep 0.3
}
# Into the exclusion field (client 274,150 + the title bar), typed text.
click 378 190
keys ctrl+a
xdotool type --delay 30 "xyz"
# Enter generates; Alt+P and Home select the first password; Copy.
keys Return
keys alt+p Home
click 127 360
wait_for "the clipboard holds no password after Copy" 5 sh -c 'timeout 2 wl-paste -n | grep -q .'
password=$(timeout 2 wl-paste -n)
[[ $password =~ ^[a-z0-9]{12}$ ]] && [[ ! $password =~ [xyz] ]] ||
    fail "the copied password $password does not follow the settings"
timeout 2 wl-paste --list-types | grep -qx 'x-kde-passwordManagerHint' ||
    fail "the clipboard lacks the password-manager hint: $(timeout 2 wl-paste --list-types | tr '\n' ' ')"
pass "under Wayland a typed exclusion, a generation and Copy work; the clipboard offers the secret mark"

# weston's own maximise: the program answers it and goes on at its size.
click 250 15
xdotool keydown Super_L keydown Shift_L key m keyup Shift_L keyup Super_L
sleep 1.5
alive_program
wait_for "the window did not come back to its size after weston's maximise" 10 \
    window_size_is 'ソルテナ' "$width" "$height"
# A double click on the title bar maximises nothing either.
xdotool mousemove $((wx + 250)) $((wy + 15)) click --repeat 2 --delay 80 1
sleep 1
alive_program
window_size_is 'ソルテナ' "$width" "$height" || fail "a double click on the title bar changed the size"
pass "a maximise from weston or a double click on the title bar leaves the window as it is"

# The About dialog: its size with its own title bar (close only), and
# weston's maximise answered the same way.
keys alt+a
wait_for "the About dialog did not appear at 302x128" 10 window_size_is 'バージョン情報' 302 128
xdotool keydown Super_L keydown Shift_L key m keyup Shift_L keyup Super_L
sleep 1.5
alive_program
wait_for "the About dialog did not come back to its size after weston's maximise" 10 \
    window_size_is 'バージョン情報' 302 128
keys Escape
sleep 0.5
pass "the About dialog has its own title bar and survives weston's maximise"

# The title bar's close button stores the settings and ends the program.
click $((width - 16)) 15
wait_for "the program did not end after its close button" 10 sh -c "! kill -0 $app"
grep -qx 'ExclusionChar=xyz' "$settings" || fail "sortena.ini holds: $(cat "$settings")"
pass "the title bar's close button stores the settings and ends the program"

echo "wayland: passed"
