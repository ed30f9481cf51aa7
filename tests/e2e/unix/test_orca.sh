#!/usr/bin/env bash
# The program as a blind user meets it: Orca, the screen reader, runs on an
# X server and a session bus of the test's own, its speech going through
# speech-dispatcher to the dummy output module (and ALSA to a null device);
# Orca's debug file, read line by line, gives what it says. Real key presses
# (xdotool) go round the window once by Tab, tick a class by Space, step a
# spin field by Up, select the first entry of a new list by Down, hear the
# selected password spelled, save by Ctrl+S, open the maker's page by the
# About link's Ctrl+O and close a warning box; each step checks what Orca
# says, and that it says nothing twice and no stray "selected".
# Usage: test_orca.sh PATH/TO/sortena
# Exits 77 (skipped) with a line saying why where Orca, speech-dispatcher,
# an X server or a bus cannot be had. The whole transcript is printed at the
# end (ORCA_TRANSCRIPT=FILE also keeps it; ORCA_DEBUG=FILE keeps Orca's
# debug file).
set -euo pipefail

program=$(realpath "$1")
for tool in orca speech-dispatcher Xvfb openbox xdotool xprop dbus-daemon; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIPPED: $tool is not installed; the screen reader test cannot run" \
            "(apt-get install orca speech-dispatcher)"
        exit 77
    fi
done

# Orca runs once per user: one that runs already (a desktop's) would make
# ours refuse to start, and ours would not be the one the test hears.
# (One that a test before this one ended is given a few seconds to go.)
running=
for _ in $(seq 50); do
    running=$(pgrep -u "$(id -u)" -x orca) || break
    sleep 0.2
done
if [ -n "$running" ]; then
    echo "SKIPPED: Orca already runs for this user (pid $(echo $running)); the test needs its own"
    exit 77
fi

source "$(dirname "${BASH_SOURCE[0]}")/../xsession.sh"

# Orca is ended, and waited for, before the rest: an Orca that lingers
# would keep the next one of this user from starting.
orca_pid=
stop_orca() {
    [ -z "${ORCA_DEBUG:-}" ] || tr -d '\r' <"$work/orca.debug" >"$ORCA_DEBUG" 2>/dev/null || true
    [ -n "$orca_pid" ] || return 0
    for signal in TERM KILL; do
        kill -"$signal" "$orca_pid" 2>/dev/null || return 0
        for _ in $(seq 50); do
            kill -0 "$orca_pid" 2>/dev/null || return 0
            sleep 0.1
        done
    done
}
trap 'stop_orca; cleanup' EXIT

# Orca, speech-dispatcher and the program keep their settings in a home of
# the test's own, whoever runs it.
private_home
mkdir -p "$XDG_CONFIG_HOME/speech-dispatcher" "$work/speechd"
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$HOME/.asoundrc"
cat >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<EOF
LogDir "$work/speechd"
AudioOutputMethod "alsa"
AddModule "dummy" "sd_dummy" ""
DefaultModule dummy
EOF

# A session bus of our own; the accessibility bus is started from it.
session_bus

# The maker's page opens through xdg-open, which here only notes the address.
mkdir -p "$work/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >>"%s/opened"\n' "$work" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"

# Orca's debug file is a terminal (script's), so that Orca writes it a line
# at a time; script copies each line to $debug as it comes.
debug="$work/orca.debug"
script -q -f -e -c "exec orca -u '$work/orca-prefs' --debug-file /dev/stdout" "$debug" \
    </dev/null >/dev/null 2>"$work/orca.log" &
script_pid=$!
pids+=("$script_pid")
wait_for "Orca did not start" 10 pgrep -P "$script_pid" -x orca
orca_pid=$(pgrep -P "$script_pid" -x orca)
deadline=$((SECONDS + 30))
until grep -q "SPEECH OUTPUT: 'Screen reader on.'" "$debug" 2>/dev/null; do
    alive
    ((SECONDS < deadline)) || fail "Orca did not start speaking; the end of its debug file:"$'\n'"$(tail -40 "$debug" 2>/dev/null | tr -d '\r')"
    sleep 0.2
done

# What Orca has said since byte OFFSET of its debug file, one phrase a line
# (without the echo of the keys pressed, which ends in a space).
spoken_since() {
    tail -c +"$(($1 + 1))" "$debug" | tr -d '\r' | sed -n "s/^.* - SPEECH OUTPUT: '\\(.*\\)'{.*}\$/\\1/p" |
        sed 's/ *$//'
}
transcript=()
offset=0
# step NAME KEYS... -- PHRASE...: presses the keys and waits until Orca has
# said every phrase (extended regular expressions, whole phrases, in this
# order), then until it has been quiet for a moment; fails with what it said.
# Nothing may be said twice in a step, nor "selected", "unselected" or an
# accelerator in parentheses.
step() {
    local name=$1 keys=() phrases=() heard
    shift
    while (($#)) && [ "$1" != -- ]; do keys+=("$1"); shift; done
    shift
    phrases=("$@")
    # A step without keys hears what was said since the caller's offset.
    ((${#keys[@]} == 0)) || offset=$(stat -c %s "$debug")
    for key in "${keys[@]}"; do
        alive
        kill -0 "$orca_pid" 2>/dev/null || fail "Orca has exited (its log follows)"
        xdotool key --clearmodifiers "$key"
        sleep 0.3
    done
    local deadline=$((SECONDS + 15)) quiet=0 last=""
    while :; do
        heard=$(spoken_since "$offset")
        if matches_in_order "$heard" "${phrases[@]}"; then
            # Quiet for a second: whatever the step makes Orca say is said.
            if [ "$heard" = "$last" ]; then
                quiet=$((quiet + 1))
                ((quiet < 5)) || break
            else
                quiet=0
            fi
        elif ((SECONDS >= deadline)); then
            fail "$name: Orca did not say $(printf "'%s' " "${phrases[@]}"); it said:"$'\n'"$heard"
        fi
        last=$heard
        sleep 0.2
    done
    transcript+=("[$name]" "$heard")
    local doubled stray
    doubled=$(sort <<<"$heard" | uniq -d)
    [ -z "$doubled" ] || fail "$name: Orca said this twice: $doubled"$'\n'"$heard"
    stray=$(grep -E '(^|[ .])(selected|unselected|Text unselected)\.?$|[^ ]\([A-Z]\)' <<<"$heard" |
        grep -vE 'selected radio button' || true)
    [ -z "$stray" ] || fail "$name: Orca said '$stray'"$'\n'"$heard"
    pass "$name"
}
matches_in_order() {
    local heard=$1 line
    shift
    local -a lines
    mapfile -t lines <<<"$heard"
    local i=0
    for phrase in "$@"; do
        while ((i < ${#lines[@]})); do
            line=${lines[i]}
            i=$((i + 1))
            if [[ $line =~ ^($phrase)$ ]]; then
                continue 2
            fi
        done
        return 1
    done
}

mkdir "$work/app"
cp "$program" "$work/app/sortena"
offset=$(stat -c %s "$debug")
(cd "$work" && exec env QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
    "$work/app/sortena") >>"$work/app.log" 2>&1 &
pids+=("$!")
win=$(find_window "the main window did not appear" 20 '^ソルテナ$') || exit 1
wait_for "the main window could not be activated" 10 \
    sh -c "xdotool windowactivate --sync $win && [ \"\$(xdotool getactivewindow)\" = $win ]"
step "start" -- 'ソルテナ frame\.' '生成されたパスワードの一覧\.' 'list\.'

step "Tab: the selected password" Tab -- '選択されたパスワード: read only text\.'
step "Tab: the character classes" Tab -- 'パスワードに使う文字:' 'list\.' \
    'アルファベット（小文字） check box not checked\.'
step "Tab: the exclusions" Tab -- 'パスワードに含めない文字: text\.'
step "Tab: the length" Tab -- 'パスワードの長さ（8 ～ 128文字）:' '固定\.' 'selected radio button'
step "Tab: the fixed length" Tab -- '固定 8 spin button\.'
step "Tab: the count" Tab -- '出力件数: 50 spin button\.'
step "Tab: About" Tab -- 'バージョン情報 push button\.'
step "Tab: generate" Tab -- 'パスワードの生成 push button\.'
step "Tab: close" Tab -- '閉じる push button\.'
step "Tab: round to the list" Tab -- '生成されたパスワードの一覧\.' 'list\.'

step "Alt+C, a tick by Space" alt+c space -- 'アルファベット（小文字） check box not checked\.' 'checked'
step "Up in a spin field" Tab Tab Tab Up -- '固定 8 spin button\.' '9'
step "Enter generates; Alt+P, the first Down in the new list" Return alt+p Down -- \
    '生成されたパスワードの一覧\.' 'List with 50 items\.' '[a-z]{9}\.'
first=$(spoken_since "$offset" | grep -E '^[a-z]{9}\.$' | tail -1)
first=${first%.}
step "Tab: the password, then spelled" Tab -- '選択されたパスワード: read only text\.' \
    "$first\\." "$(sed 's/./&, /g; s/, $//' <<<"$first")\\."
step "Ctrl+S saves the list" ctrl+s -- '出力結果の保存 dialog.*'
step "Escape, back in the window" Escape -- 'ソルテナ frame\.' '選択されたパスワード: read only text\.'

step "About" Tab Tab Tab Tab Tab Tab space -- 'バージョン情報 dialog .*' 'OK push button\.'
opened=$(cat "$work/opened" 2>/dev/null || true)
[ -z "$opened" ] || fail "a page was opened before its key: $opened"
xdotool key --clearmodifiers ctrl+o
wait_for "Ctrl+O in the About dialog opened no page" 10 test -s "$work/opened"
pass "Ctrl+O opened $(cat "$work/opened")"
step "Escape closes About" Escape -- 'ソルテナ frame\.' 'バージョン情報 push button\.'

step "Alt+C, Space, Enter: the warning box" alt+c space Return -- 'not checked' \
    'alert .*' 'パスワードに使う文字を選択してください。' 'OK push button\.'
step "Enter closes the warning" Return -- 'ソルテナ frame\.' 'パスワードに使う文字:' 'list\.'

# One screen reader at a time: a second Orca refuses to start.
if timeout 20 orca --debug-file "$work/second.debug" >"$work/second.log" 2>&1; then
    fail "a second Orca started while one ran: $(cat "$work/second.log")"
fi
kill -0 "$orca_pid" 2>/dev/null || fail "the first Orca ended when a second one was started"
pass "a second Orca refused to start: $(tail -1 "$work/second.log")"

printf '%s\n' "--- what Orca said" "${transcript[@]}"
[ -z "${ORCA_TRANSCRIPT:-}" ] || printf '%s\n' "${transcript[@]}" >"$ORCA_TRANSCRIPT"
