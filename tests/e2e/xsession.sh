# Sourced by the end-to-end tests: starts an X server and a window manager of
# the test's own and gives the helpers the tests share (a home and a session
# bus of the test's own among them). Sets work (a temporary folder, removed
# at exit), pids (processes ended at exit) and DISPLAY; exits 77 (skipped)
# with a line saying why when no X server can be started.

# The program and the tools run under a UTF-8 locale that every Debian has,
# whatever the caller's: in the C locale the window's name reaches X as raw
# bytes, and a search for ソルテナ never matches it.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset LANGUAGE

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    chmod -R u+w "$work" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'echo "FAILED: line $LINENO: $BASH_COMMAND"' ERR

fail() {
    {
        echo "FAILED: $*"
        for log in "$work"/*.log; do [ -s "$log" ] && { echo "--- $log"; tail -20 "$log"; }; done
    } >&2
    exit 1
}
pass() { echo "ok: $*"; }

# Our own X server and window manager, checked before every wait and every
# X call that matters: a server that died must not leave the test talking to
# another one.
xvfb=
openbox=
alive() {
    kill -0 "$xvfb" 2>/dev/null || fail "our Xvfb has exited (its log follows)"
    [ -z "$openbox" ] || kill -0 "$openbox" 2>/dev/null || fail "our openbox has exited (its log follows)"
}

# Polls the command after STEP and SECONDS until it succeeds; on time-out
# fails naming the step.
wait_for() {
    local step=$1 seconds=$2
    shift 2
    local deadline=$((SECONDS + seconds))
    until "$@" >/dev/null 2>&1; do
        alive
        ((SECONDS < deadline)) || fail "$step (waited ${seconds}s)"
        sleep 0.1
    done
}

# The first visible window whose name matches the pattern, polled for up to
# SECONDS. Each call is a fresh search: one that dies on a window that went
# away while it walked the tree (BadWindow) is simply made again.
find_window() {
    local step=$1 seconds=$2 pattern=$3 found
    local deadline=$((SECONDS + seconds))
    while :; do
        alive
        found=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -1) || true
        if [ -n "$found" ]; then
            echo "$found"
            return 0
        fi
        ((SECONDS < deadline)) || fail "$step (waited ${seconds}s)"
        sleep 0.1
    done
}

# Gives the programs a home of the test's own, whoever runs it: HOME and
# the XDG folders under $work/home, the runtime folder the user's alone.
private_home() {
    export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
        XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/run"
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
}

# Starts a session D-Bus of the test's own and exports its address; exits
# 77 (skipped) with a line saying why where none can be started.
session_bus() {
    local busfd bus deadline
    exec {busfd}>"$work/bus"
    dbus-daemon --session --nofork --print-address="$busfd" >"$work/dbus.log" 2>&1 &
    bus=$!
    pids+=("$bus")
    exec {busfd}>&-
    deadline=$((SECONDS + 10))
    until grep -q . "$work/bus" 2>/dev/null; do
        if ! kill -0 "$bus" 2>/dev/null || ((SECONDS >= deadline)); then
            echo "SKIPPED: no D-Bus session bus could be started here ($(tail -1 "$work/dbus.log"))"
            exit 77
        fi
        sleep 0.1
    done
    DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/bus")
    export DBUS_SESSION_BUS_ADDRESS
}

# The X server picks a free display itself and tells us which (-displayfd),
# so a server that already listens on some number is never mistaken for ours.
exec {displayfd}>"$work/display"
Xvfb -displayfd "$displayfd" -screen 0 "${XSESSION_SCREEN:-1024x768x24}" -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
pids+=("$xvfb")
exec {displayfd}>&-
deadline=$((SECONDS + 15))
until grep -qx '[0-9][0-9]*' "$work/display" 2>/dev/null; do
    if ! kill -0 "$xvfb" 2>/dev/null || ((SECONDS >= deadline)); then
        echo "SKIPPED: no X server could be started here (Xvfb: $(tail -1 "$work/xvfb.log"))"
        exit 77
    fi
    sleep 0.1
done
export DISPLAY=":$(cat "$work/display")"
wait_for "our Xvfb on $DISPLAY did not answer" 15 xprop -root

# openbox runs its start-up command once it manages windows; a window mapped
# before that may stay unmanaged for good. XSESSION_NO_WM=1 leaves it out.
if [ -n "${XSESSION_NO_WM:-}" ]; then
    return 0
fi
openbox --sm-disable --startup "touch $work/openbox-ready" >"$work/openbox.log" 2>&1 &
openbox=$!
pids+=("$openbox")
wait_for "openbox did not report its start-up" 15 test -e "$work/openbox-ready"

