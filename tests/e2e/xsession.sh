# shellcheck shell=bash
# Sourced by the end-to-end tests: the helpers they share. A test checks the
# tools it needs (need_tools, skipped with 77 and a line saying why where one
# is missing), then starts an X server and a window manager of its own
# (x_session), and every helper process through start_helper, whose output
# goes to $logs/NAME.log. Sets work (a temporary folder, removed at exit),
# logs, pids (processes ended at exit) and, once x_session ran, DISPLAY. A
# test that fails prints the end of every log in $logs; at_exit names the
# test's own commands run at exit before the processes are ended.

# The program and the tools run under a UTF-8 locale that every Debian has,
# whatever the caller's: in the C locale the window's name reaches X as raw
# bytes, and a search for ソルテナ never matches it.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset LANGUAGE

# Where the test cannot run: says why, and exits 77 (skipped).
skip() {
    echo "SKIPPED: $*"
    exit 77
}

# need_tools [--install PACKAGES] WHAT TOOL...: skips the test unless every
# TOOL is on PATH; WHAT names the test in the line that says so.
need_tools() {
    local hint=
    if [ "$1" = --install ]; then
        hint=" (apt-get install $2)"
        shift 2
    fi
    local what=$1 tool
    shift
    for tool; do
        command -v "$tool" >/dev/null || skip "$tool is not installed; $what cannot run$hint"
    done
}

work=$(mktemp -d)
logs=$work/logs
mkdir "$logs"
pids=()
at_exit=()

# The end of every log, the helpers' and the programs', on a failure: what
# each process said up to it. XSESSION_LOG_LINES lines of each (80).
show_logs() {
    local log lines
    while IFS= read -r log; do
        [ -s "$log" ] || continue
        lines=$(wc -l <"$log")
        echo "--- ${log#"$logs"/} ($lines lines$( ((lines <= ${XSESSION_LOG_LINES:-80})) || echo ", the last ${XSESSION_LOG_LINES:-80}"))"
        tail -n "${XSESSION_LOG_LINES:-80}" "$log" | tr -d '\r'
    done < <(find "$logs" -type f | sort)
}

cleanup() {
    local status=$? command
    for command in "${at_exit[@]}"; do eval "$command" || true; done
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    if ((status != 0 && status != 77)); then
        show_logs >&2
    fi
    chmod -R u+w "$work" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'echo "FAILED: line $LINENO: $BASH_COMMAND" >&2' ERR

# The test's end on a failure: the line, then (at exit) every log.
fail() {
    echo "FAILED: $*" >&2
    exit 1
}
pass() { echo "ok: $*"; }

# start_helper NAME COMMAND...: starts the command in the background with
# no input and its output in $logs/NAME.log; its pid in helper (and pids).
start_helper() {
    local name=$1
    shift
    "$@" </dev/null >>"$logs/$name.log" 2>&1 &
    helper=$!
    pids+=("$helper")
}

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
# fails naming the step. The seconds are a guard against a hang, not a pace:
# a busy machine may be ten times slower than an idle one.
wait_for() {
    local step=$1 seconds=$2
    shift 2
    local deadline=$((SECONDS + seconds))
    until "$@" >/dev/null 2>&1; do
        [ -z "$xvfb" ] || alive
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

# Whether the window is the active one, as the window manager has it.
is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
# Waits until the window manager has made the window the active one, where
# the keys go from then on; STEP names it in the failure.
wait_active() {
    wait_for "$1 did not become the active window" 60 is_active "$2"
}
# Makes the window the active one and waits until it is; the window manager
# may still be taking it over when it first shows.
activate_window() {
    wait_for "$1 could not be activated" 60 \
        sh -c "xdotool windowactivate --sync $2 && [ \"\$(xdotool getactivewindow)\" = $2 ]"
}

# The program's main window, started in the background just before: its
# pid in app (and pids), the window in win, made the active one. The
# argument ends the failure's text.
main_window() {
    app=$!
    pids+=("$app")
    win=$(find_window "the main window did not appear${1:-}" 60 '^ソルテナ$') || exit 1
    activate_window "the main window" "$win"
}

# Waits until the program has handled every key sent to it before: the About
# dialog (Alt+A), which changes nothing, shows only after them, and Escape
# closes it again, back in the main window.
keys_handled() {
    alive
    xdotool key alt+a
    local about
    about=$(find_window "no About dialog after Alt+A (the program handles no keys)" 60 '^バージョン情報$') ||
        exit 1
    wait_active "the About dialog" "$about"
    xdotool key Escape
    wait_for "the About dialog did not close on Escape" 60 \
        sh -c "! xdotool search --onlyvisible --name '^バージョン情報\$' | grep -q ."
    wait_active "the main window after the About dialog" "$win"
}

# Gives the programs a home of the test's own, whoever runs it: HOME and
# the XDG folders under $work/home, the runtime folder the user's alone.
private_home() {
    export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
        XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/run"
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
}

# Starts a session D-Bus of the test's own and exports its address; skips
# the test (77) where none can be started. The services it starts (the
# accessibility bus among them) write into its log.
session_bus() {
    local busfd bus deadline
    exec {busfd}>"$work/bus"
    start_helper dbus dbus-daemon --session --nofork --print-address="$busfd"
    bus=$helper
    exec {busfd}>&-
    deadline=$((SECONDS + 60))
    until grep -q . "$work/bus" 2>/dev/null; do
        if ! kill -0 "$bus" 2>/dev/null || ((SECONDS >= deadline)); then
            skip "no D-Bus session bus could be started here ($(tail -1 "$logs/dbus.log"))"
        fi
        sleep 0.1
    done
    DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/bus")
    export DBUS_SESSION_BUS_ADDRESS
}

# x_session [--no-wm] [--screen WxHxD]: an X server of the test's own
# (Xvfb, 1024x768x24) and, unless --no-wm, openbox as its window manager;
# skips the test (77) where no X server can be started.
x_session() {
    local wm=1 screen=1024x768x24 displayfd deadline
    while (($#)); do
        case "$1" in
            --no-wm) wm= ;;
            --screen) screen=$2; shift ;;
        esac
        shift
    done
    # The X server picks a free display itself and tells us which
    # (-displayfd), so a server that already listens on some number is
    # never mistaken for ours.
    exec {displayfd}>"$work/display"
    start_helper xvfb Xvfb -displayfd "$displayfd" -screen 0 "$screen" -nolisten tcp
    xvfb=$helper
    exec {displayfd}>&-
    deadline=$((SECONDS + 60))
    until grep -qx '[0-9][0-9]*' "$work/display" 2>/dev/null; do
        if ! kill -0 "$xvfb" 2>/dev/null || ((SECONDS >= deadline)); then
            skip "no X server could be started here (Xvfb: $(tail -1 "$logs/xvfb.log"))"
        fi
        sleep 0.1
    done
    DISPLAY=":$(cat "$work/display")"
    export DISPLAY
    wait_for "our Xvfb on $DISPLAY did not answer" 60 xprop -root
    [ -n "$wm" ] || return 0
    # openbox runs its start-up command once it manages windows; a window
    # mapped before that may stay unmanaged for good.
    start_helper openbox openbox --sm-disable --startup "touch $work/openbox-ready"
    openbox=$helper
    wait_for "openbox did not report its start-up" 60 test -e "$work/openbox-ready"
}
