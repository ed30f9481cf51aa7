#!/usr/bin/env bash
# The program as a blind user meets it: Orca, the screen reader, runs on an
# X server and a session bus of the test's own, its speech going through a
# speech-dispatcher of the test's own to the dummy output module (and ALSA
# to a null device); Orca's debug file, read line by line, gives what it
# says. Real key presses (xdotool) go round the window once by Tab, tick a
# class by Space, step a spin field by Up, select the first entry of a new
# list by Down, hear the selected password spelled, save by Ctrl+S, open the
# maker's page by the About link's Ctrl+O and close a warning box. Each key
# waits until Orca has had it, has said what it says of it and has gone
# quiet before the next is pressed; each step checks that Orca says nothing
# twice and no stray "selected".
# Usage: test_orca.sh PATH/TO/sortena
# Exits 77 (skipped) with a line saying why where Orca, speech-dispatcher,
# an X server or a bus cannot be had. The whole transcript is printed at the
# end (ORCA_TRANSCRIPT=FILE also keeps it; ORCA_DEBUG=FILE keeps Orca's
# debug file); a failure prints the end of Orca's debug file and of every
# other helper's log.
set -euo pipefail

program=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/../xsession.sh"
need_tools --install "orca speech-dispatcher" "the screen reader test" \
    orca speech-dispatcher script Xvfb openbox xdotool xprop dbus-daemon

x_session

# Orca is ended, and waited for, before the rest: an Orca that lingers
# would keep the next one of this user from starting.
debug="$logs/orca-debug.log"
orca_pid=
stop_orca() {
    [ -z "${ORCA_DEBUG:-}" ] || tr -d '\r' <"$debug" >"$ORCA_DEBUG" 2>/dev/null || true
    [ -n "$orca_pid" ] || return 0
    local signal deadline
    for signal in TERM KILL; do
        kill -"$signal" "$orca_pid" 2>/dev/null || return 0
        deadline=$((SECONDS + 30))
        while kill -0 "$orca_pid" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.1; done
        kill -0 "$orca_pid" 2>/dev/null || return 0
    done
}
at_exit+=(stop_orca)

# Orca, speech-dispatcher and the program keep their settings in a home of
# the test's own, whoever runs it.
private_home
mkdir -p "$XDG_CONFIG_HOME/speech-dispatcher" "$logs/speech-dispatcher"
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$HOME/.asoundrc"
printf '%s\n' "LogDir \"$logs/speech-dispatcher\"" 'AudioOutputMethod "alsa"' \
    'AddModule "dummy" "sd_dummy" ""' 'DefaultModule dummy' >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf"

# A session bus of our own; the accessibility bus is started from it.
session_bus

# The maker's page opens through xdg-open, which here only notes the address.
mkdir -p "$work/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >>"%s/opened"\n' "$work" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"

# Orca starts once per user: it looks for another Orca of the user among
# all the machine's processes (pgrep -u UID -x orca), and beside another
# test's Orca, or a desktop's, ours would refuse to start. The pgrep it
# finds first on the path answers with the Orcas of this test alone: those
# whose environment carries the test's mark. A second Orca of the test still
# finds the first.
export SORTENA_ORCA_TEST="$work"
cat >"$work/bin/pgrep" <<'SHIM'
#!/bin/bash
found=1
for pid in $(/usr/bin/pgrep "$@"); do
    if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "SORTENA_ORCA_TEST=$SORTENA_ORCA_TEST"; then
        echo "$pid"
        found=0
    fi
done
exit "$found"
SHIM
chmod +x "$work/bin/pgrep"

# A speech-dispatcher of our own, ready before Orca starts: Orca gives its
# start-up ten seconds (its settings.timeoutTime) before it takes itself for
# hung and kills itself, and a speech-dispatcher that it started itself
# would spend them on a busy machine.
start_helper speech-dispatcher speech-dispatcher --run-single --timeout 0
speechd=$helper
speechd_ready() { [ -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" ] || ! kill -0 "$speechd" 2>/dev/null; }
wait_for "speech-dispatcher did not open its socket" 120 speechd_ready
kill -0 "$speechd" 2>/dev/null || skip "speech-dispatcher could not start: $(tail -1 "$logs/speech-dispatcher.log")"

# Orca's debug file is a terminal (script's), so that Orca writes it a line
# at a time; script copies each line to $debug as it comes, Orca's own
# output with it.
script -q -f -e -c "exec orca -u '$work/orca-prefs' --debug-file /dev/stdout" "$debug" \
    </dev/null >/dev/null 2>>"$logs/script.log" &
script_pid=$!
pids+=("$script_pid")
wait_for "Orca did not start" 60 pgrep -P "$script_pid" -x orca
orca_pid=$(pgrep -P "$script_pid" -x orca)
orca_alive() {
    kill -0 "$orca_pid" 2>/dev/null || fail "Orca has exited (the end of its debug file, orca-debug.log, follows)"
}
deadline=$((SECONDS + 120))
until grep -q "SPEECH OUTPUT: 'Screen reader on.'" "$debug" 2>/dev/null; do
    alive
    orca_alive
    ((SECONDS < deadline)) || fail "Orca did not start speaking (waited 120s)"
    sleep 0.2
done

# What Orca has said since byte OFFSET of its debug file, one phrase a line
# (without the echo of the keys pressed, which ends in a space).
spoken_since() {
    tail -c +"$(($1 + 1))" "$debug" | tr -d '\r' | sed -n "s/^.* - SPEECH OUTPUT: '\\(.*\\)'{.*}\$/\\1/p" |
        sed 's/ *$//'
}
# Whether Orca has had the release of KEY since byte OFFSET (of its last
# part: c of alt+c).
released_since() {
    tail -c +"$(($1 + 1))" "$debug" | tr -d '\r' | grep -A6 -F 'type=ATSPI_KEY_RELEASED_EVENT' |
        grep -qF "keyval_name=(${2##*+})"
}
matches_in_order() {
    local heard=$1 line phrase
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

# say STEP KEY PHRASE...: presses the key ("-": none, what was said since
# the offset the caller set is heard) and waits until Orca has said every
# phrase (extended regular expressions, whole phrases, in this order; for a
# key that makes Orca say nothing, until it has had the key's release) and
# has then gone quiet: its debug file, which takes lines for every event
# Orca handles, still for two seconds. Only then may the next key be
# pressed. What was said goes to heard; a failure shows it.
heard=
offset=0
say() {
    local step=$1 key=$2 said size last_size=-1 quiet=0
    shift 2
    if [ "$key" != - ]; then
        alive
        orca_alive
        offset=$(stat -c %s "$debug")
        xdotool key --clearmodifiers "$key"
    fi
    local deadline=$((SECONDS + 120))
    while :; do
        alive
        orca_alive
        said=$(spoken_since "$offset")
        if { (($#)) || [ "$key" = - ] || released_since "$offset" "$key"; } && matches_in_order "$said" "$@"; then
            size=$(stat -c %s "$debug")
            if ((size == last_size)); then
                quiet=$((quiet + 1))
                ((quiet < 10)) || break
            else
                quiet=0
            fi
            last_size=$size
        elif ((SECONDS >= deadline)); then
            (($#)) || fail "$step: Orca had no release of $key (waited 120s)"
            fail "$step: after ${key/#-/the start} Orca did not say $(printf "'%s' " "$@")(waited 120s); it said:"$'\n'"$said"
        fi
        sleep 0.2
    done
    heard+="${heard:+$'\n'}$said"
}
# step NAME [KEY] -- PHRASE... [// KEY -- PHRASE...]...: each key in turn,
# waited for as say does; then nothing may have been said twice in the
# step, nor "selected", "unselected" or an accelerator in parentheses.
transcript=()
step() {
    local name=$1 key phrases
    shift
    heard=
    while (($#)); do
        key=-
        if [ "$1" != -- ]; then
            key=$1
            shift
        fi
        [ "${1:-}" = -- ] || fail "step $name: no -- after $key"
        shift
        phrases=()
        while (($#)) && [ "$1" != // ]; do
            phrases+=("$1")
            shift
        done
        (($# == 0)) || shift
        say "$name" "$key" "${phrases[@]}"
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

mkdir "$work/app"
cp "$program" "$work/app/sortena"
offset=$(stat -c %s "$debug")
(cd "$work" && exec env QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
    "$work/app/sortena") >>"$logs/app.log" 2>&1 &
main_window
step "start" -- 'ソルテナ frame\.' '生成されたパスワードの一覧\.' 'list\.'

# What Orca says as Tab brings the focus to a control.
tab_classes=(Tab -- 'パスワードに使う文字:' 'list\.' 'アルファベット（小文字） check box (not )?checked\.')
tab_exclusions=(Tab -- 'パスワードに含めない文字: text\.')
tab_length=(Tab -- 'パスワードの長さ（8 ～ 128文字）:' '固定\.' 'selected radio button')
tab_about=(Tab -- 'バージョン情報 push button\.')

step "Tab: the selected password" Tab -- '選択されたパスワード: read only text\.'
step "Tab: the character classes" Tab -- 'パスワードに使う文字:' 'list\.' \
    'アルファベット（小文字） check box not checked\.'
step "Tab: the exclusions" "${tab_exclusions[@]}"
step "Tab: the length" "${tab_length[@]}"
step "Tab: the fixed length" Tab -- '固定 8 spin button\.'
step "Tab: the count" Tab -- '出力件数: 50 spin button\.'
step "Tab: About" "${tab_about[@]}"
step "Tab: generate" Tab -- 'パスワードの生成 push button\.'
step "Tab: close" Tab -- '閉じる push button\.'
step "Tab: round to the list" Tab -- '生成されたパスワードの一覧\.' 'list\.'

step "Alt+C, a tick by Space" alt+c -- 'パスワードに使う文字:' 'list\.' \
    'アルファベット（小文字） check box not checked\.' // space -- 'checked'
# Up steps the spin field only once Orca has said the field with the value
# it had: then it says the new value alone.
step "Up in a spin field" "${tab_exclusions[@]}" // "${tab_length[@]}" // \
    Tab -- '固定 8 spin button\.' // Up -- '9'
step "Enter generates; Alt+P, the first Down in the new list" Return -- // \
    alt+p -- '生成されたパスワードの一覧\.' 'List with 50 items\.' // Down -- '[a-z]{9}\.'
first=$(grep -E '^[a-z]{9}\.$' <<<"$heard" | tail -1)
first=${first%.}
step "Tab: the password, then spelled" Tab -- '選択されたパスワード: read only text\.' \
    "$first\\." "$(sed 's/./&, /g; s/, $//' <<<"$first")\\."
step "Ctrl+S saves the list" ctrl+s -- '出力結果の保存 dialog.*'
step "Escape, back in the window" Escape -- 'ソルテナ frame\.' '選択されたパスワード: read only text\.'

step "About" "${tab_classes[@]}" // "${tab_exclusions[@]}" // "${tab_length[@]}" // \
    Tab -- '固定 9 spin button\.' // Tab -- '出力件数: 50 spin button\.' // "${tab_about[@]}" // \
    space -- 'バージョン情報 dialog .*' 'OK push button\.'
opened=$(cat "$work/opened" 2>/dev/null || true)
[ -z "$opened" ] || fail "a page was opened before its key: $opened"
xdotool key --clearmodifiers ctrl+o
wait_for "Ctrl+O in the About dialog opened no page" 60 test -s "$work/opened"
pass "Ctrl+O opened $(cat "$work/opened")"
step "Escape closes About" Escape -- 'ソルテナ frame\.' 'バージョン情報 push button\.'

step "Alt+C, Space, Enter: the warning box" alt+c -- 'パスワードに使う文字:' 'list\.' \
    'アルファベット（小文字） check box checked\.' // space -- 'not checked' // \
    Return -- 'alert .*' 'パスワードに使う文字を選択してください。' 'OK push button\.'
step "Enter closes the warning" Return -- 'ソルテナ frame\.' 'パスワードに使う文字:' 'list\.'

# One screen reader at a time: a second Orca refuses to start.
if timeout 120 orca --debug-file "$work/second.debug" >"$logs/second-orca.log" 2>&1; then
    fail "a second Orca started while one ran"
fi
orca_alive
pass "a second Orca refused to start: $(tail -1 "$logs/second-orca.log")"

printf '%s\n' "--- what Orca said" "${transcript[@]}"
[ -z "${ORCA_TRANSCRIPT:-}" ] || printf '%s\n' "${transcript[@]}" >"$ORCA_TRANSCRIPT"
