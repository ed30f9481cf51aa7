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
# The helpers: work, logs, pids, fail, pass, wait_for; the X server, without
# a window manager.
source "$(dirname "${BASH_SOURCE[0]}")/../xsession.sh"
need_tools "the Wayland test" weston weston-debug wl-paste Xvfb xdotool xprop
x_session --no-wm --screen 1280x900x24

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
    start_helper "weston-$socket" weston --socket="$socket" --config="$work/weston.ini" --debug "$@"
    weston_pid=$helper
    local deadline=$((SECONDS + 60))
    until [ -S "$XDG_RUNTIME_DIR/$socket" ]; do
        if ! kill -0 "$weston_pid" 2>/dev/null || ((SECONDS >= deadline)); then
            skip "weston could not start ($*): $(tail -1 "$logs/weston-$socket.log")"
        fi
        sleep 0.1
    done
    export WAYLAND_DISPLAY=$socket
}

start_program() {
    (cd "$work/app" && exec env QT_QPA_PLATFORM=wayland ./sortena) >>"$logs/app.log" 2>&1 &
    app=$!
    pids+=("$app")
}

# The main window's place on weston's output, "x1 y1 x2 y2", from weston's
# scene graph, which names it with its application ID (the program's desktop
# ID, as its menu entry is named); empty while it has none.
window_geometry() {
    timeout 30 weston-debug scene-graph 2>/dev/null |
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
    kill -0 "$app" 2>/dev/null || fail "the program has ended: $(tail -3 "$logs/app.log")"
}

# The window is the client area (500 x 447) and its own title bar (30).
width=500
height=477

# --- Headless weston, at scale 1 and 2.
for scale in 1 2; do
    start_weston "headless-$scale" --backend=headless-backend.so --width=1024 --height=768 \
        --scale="$scale"
    start_program
    wait_for "the window did not appear at ${width}x${height} under a headless weston at scale $scale" 60 \
        window_size_is 'ソルテナ' "$width" "$height"
    alive_program
    pass "under a headless weston at scale $scale the window appears at the size it asks for"
    kill "$app" "$weston_pid"
    wait "$app" "$weston_pid" 2>/dev/null || true
done

# --- Weston nested in our X server: real keys and clicks.
start_weston nested --backend=x11-backend.so --use-pixman --width=1024 --height=768
wait_for "weston's window did not appear on our X server" 60 \
    sh -c 'xdotool search --class weston | grep -q .'
# Every message between weston and its clients, as it goes: the answers to
# weston's maximise are read there. The stream runs once its own first
# messages are written.
start_helper weston-protocol weston-debug proto
wait_for "weston's protocol stream did not start" 60 test -s "$logs/weston-protocol.log"
start_program
wait_for "the window did not appear at ${width}x${height} under a nested weston" 60 \
    window_size_is 'ソルテナ' "$width" "$height"
read -r wx wy _ _ <<<"$(window_geometry 'ソルテナ')"
# weston's window (at 0,0, 1024 x 768) follows the pointer once it has
# entered it from outside.
xdotool mousemove --sync 1200 850
xdotool mousemove --sync 10 10
# Clicks at a point of the window (title bar included), keys to its focus;
# weston hands them on in the order they come.
click() {
    alive
    alive_program
    xdotool mousemove --sync $((wx + $1)) $((wy + $2)) click 1
}
keys() {
    alive
    alive_program
    xdotool key "$@"
}
# What weston and the program said to each other since byte OFFSET of the
# protocol stream.
protocol_since() { tail -c +"$(($1 + 1))" "$logs/weston-protocol.log"; }
protocol_offset() { stat -c %s "$logs/weston-protocol.log"; }
# Whether the program has answered a maximise since OFFSET: weston asked a
# window to take its whole output (a configure of 1024 x ..., then the
# surface's configure with a serial), and the program acknowledged that
# serial and committed the surface after it.
maximise_answered() {
    protocol_since "$1" | awk '
        / ev xdg_toplevel@[0-9]+\.configure\(1024, / { asked = 1; next }
        asked && match($0, / ev xdg_surface@[0-9]+\.configure\([0-9]+\)/) {
            s = substr($0, RSTART, RLENGTH); sub(/ ev /, "", s); sub(/\.configure/, ".ack_configure", s)
            ack = s; asked = 0; next
        }
        ack != "" && index($0, " rq " ack) { acked = 1; next }
        acked && / rq wl_surface@[0-9]+\.commit\(\)/ { found = 1; exit }
        END { exit !found }'
}
# Weston's own maximise, Super+Shift+M, for the window with the focus; waits
# until the program has answered it.
maximise() {
    local since
    since=$(protocol_offset)
    xdotool keydown Super_L keydown Shift_L key m keyup Shift_L keyup Super_L
    wait_for "$1 did not answer weston's maximise" 60 maximise_answered "$since"
    alive_program
}
# Into the exclusion field (client 274,150 + the title bar), typed text.
click 378 190
keys ctrl+a
xdotool type --delay 30 "xyz"
# Enter generates; Alt+P and Home select the first password; Copy.
keys Return
keys alt+p Home
click 127 360
wait_for "the clipboard holds no password after Copy" 60 sh -c 'timeout 30 wl-paste -n | grep -q .'
password=$(timeout 30 wl-paste -n)
[[ $password =~ ^[a-z0-9]{12}$ ]] && [[ ! $password =~ [xyz] ]] ||
    fail "the copied password $password does not follow the settings"
timeout 30 wl-paste --list-types | grep -qx 'x-kde-passwordManagerHint' ||
    fail "the clipboard lacks the password-manager hint: $(timeout 30 wl-paste --list-types | tr '\n' ' ')"
pass "under Wayland a typed exclusion, a generation and Copy work; the clipboard offers the secret mark"

# weston's own maximise: the program answers it and goes on at its size.
click 250 15
maximise "the main window"
wait_for "the window did not come back to its size after weston's maximise" 60 \
    window_size_is 'ソルテナ' "$width" "$height"
# A double click on the title bar maximises nothing either: the program asks
# weston for no maximise up to the About dialog, opened by a key after it.
since=$(protocol_offset)
xdotool mousemove --sync $((wx + 250)) $((wy + 15)) click --repeat 2 --delay 80 1

# The About dialog: its size with its own title bar (close only), and
# weston's maximise answered the same way.
keys alt+a
wait_for "the About dialog did not appear at 302x128" 60 window_size_is 'バージョン情報' 302 128
alive_program
! protocol_since "$since" | grep -q ' rq xdg_toplevel@[0-9]*\.set_maximized()' ||
    fail "a double click on the title bar asked weston to maximise the window"
window_size_is 'ソルテナ' "$width" "$height" || fail "a double click on the title bar changed the size"
pass "a maximise from weston or a double click on the title bar leaves the window as it is"
maximise "the About dialog"
wait_for "the About dialog did not come back to its size after weston's maximise" 60 \
    window_size_is 'バージョン情報' 302 128
keys Escape
about_gone() { [ -z "$(window_geometry 'バージョン情報')" ]; }
wait_for "the About dialog did not close on Escape" 60 about_gone
pass "the About dialog has its own title bar and survives weston's maximise"

# The title bar's close button stores the settings and ends the program.
click $((width - 16)) 15
wait_for "the program did not end after its close button" 60 sh -c "! kill -0 $app"
grep -qx 'ExclusionChar=xyz' "$settings" || fail "sortena.ini holds: $(cat "$settings")"
pass "the title bar's close button stores the settings and ends the program"

echo "wayland: passed"
