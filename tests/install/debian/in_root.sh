#!/usr/bin/env bash
# The package's test inside the root that test_package.sh makes: run by
# mmdebstrap as a customize hook, outside the root ($1) while /proc, /sys
# and /dev are mounted in it, with the package installed there and an X
# server of the test's own on $DISPLAY. Uses the package as an ordinary
# user, then purges it. Each check says "ok:" or "FAILED:".
# Usage: in_root.sh ROOT
set -euo pipefail
root=$1
fail() { echo "FAILED: $*"; exit 1; }
pass() { echo "ok: $*"; }
trap 'echo "FAILED: line $LINENO: $BASH_COMMAND"' ERR

# An ordinary user of the root, and a Japanese locale for the pages.
chroot "$root" useradd --create-home --shell /bin/bash tester
echo 'ja_JP.UTF-8 UTF-8' >>"$root/etc/locale.gen"
chroot "$root" locale-gen >/dev/null
home=$root/home/tester
as_user() {
    chroot --userspec=tester:tester "$root" env -i HOME=/home/tester USER=tester LOGNAME=tester \
        PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 "$@"
}

# --- sortena-cli from the path, naming where the settings are read from.
passwords=$(as_user sortena-cli -n 3 -l 12 -c d)
[ "$(grep -cx '[0-9]\{12\}' <<<"$passwords")" = 3 ] || fail "sortena-cli -n 3 printed: $passwords"
as_user sortena-cli --help | grep -qxF '  /home/tester/.config/sortena/sortena.ini' ||
    fail "sortena-cli --help does not name the user's settings file"
pass "sortena-cli from the path makes passwords and names the user's settings file"

# --- Both manual pages where man finds them, in English and in Japanese.
page() { as_user env LANG="$1" MANWIDTH=80 man "$2" 2>&1; }
page C.UTF-8 sortena-cli | grep -qx 'SETTINGS FILE' || fail "man sortena-cli: $(page C.UTF-8 sortena-cli | head -5)"
page C.UTF-8 sortena | grep -qx 'KEYS' || fail "man sortena: $(page C.UTF-8 sortena | head -5)"
# Japanese lines may break between any two characters: the text is
# searched with the breaks and spaces taken out.
joined() { page ja_JP.UTF-8 "$1" | tr -d ' \n'; }
joined sortena-cli | grep -q '似通った文字' || fail "man sortena-cli in Japanese: $(page ja_JP.UTF-8 sortena-cli | head -12)"
joined sortena | grep -q 'パスワードの生成' || fail "man sortena in Japanese: $(page ja_JP.UTF-8 sortena | head -12)"
pass "man sortena and man sortena-cli, in English and in Japanese"

# --- The window, started by its menu entry's command as the user.
command=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/com.example.sortena.desktop")
window() {
    local deadline=$((SECONDS + 30)) found
    while ((SECONDS < deadline)); do
        found=$(xdotool search --onlyvisible --name '^ソルテナ$' 2>/dev/null | head -1) || true
        [ -n "$found" ] && { echo "$found"; return 0; }
        sleep 0.2
    done
    return 1
}
# Starts the window, sends the keys, closes it with Alt+F4 and waits for
# its end.
session() {
    as_user env DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb sh -c "exec $command" >>"$root/tmp/window.log" 2>&1 &
    local app=$! win
    win=$(window) || fail "the window did not appear: $(tail -5 "$root/tmp/window.log")"
    xdotool windowactivate --sync "$win" >/dev/null 2>&1 || true
    sleep 0.5
    [ $# -eq 0 ] || xdotool key "$@"
    xdotool key alt+F4
    local deadline=$((SECONDS + 15))
    while kill -0 "$app" 2>/dev/null; do
        ((SECONDS < deadline)) || { kill "$app"; fail "the window did not end after Alt+F4"; }
        sleep 0.2
    done
}
settings=$home/.config/sortena/sortena.ini
[ ! -e "$home/.config/sortena" ] || fail "the settings folder is there before the first close"
session alt+c space # the first class ticked
[ -f "$settings" ] || fail "no settings in ~/.config/sortena after the close: $(tail -5 "$root/tmp/window.log")"
grep -qx 'Char1=1' "$settings" || fail "the tick was not stored: $(cat "$settings")"
# Owner and mode as the root's own user database names them.
owner_mode() { chroot "$root" stat -c '%U %a' "${1#"$root"}"; }
[ "$(owner_mode "$settings")" = "tester 600" ] || fail "the settings file is $(owner_mode "$settings")"
[ "$(owner_mode "$home/.config/sortena")" = "tester 700" ] ||
    fail "the settings folder is $(owner_mode "$home/.config/sortena")"
# Closed again untouched: what the start read is what the close stores.
session
grep -qx 'Char1=1' "$settings" || fail "the next start did not read the tick back: $(cat "$settings")"
[ -z "$(find "$root/usr" -name '*.ini')" ] || fail "a settings file was written under /usr"
pass "the window from its menu entry stores a tick into ~/.config/sortena/sortena.ini and reads it back"

# --- Purged: nothing of the package stays; the user's own settings do.
mapfile -t owned < <(chroot "$root" dpkg-query -L sortena)
chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq sortena >/dev/null
for path in "${owned[@]}"; do
    [ -d "$root$path" ] || [ ! -e "$root$path" ] || fail "$path stays after the purge"
done
if chroot "$root" dpkg-query -W -f='${Status}' sortena 2>/dev/null | grep -q .; then
    fail "dpkg still knows sortena: $(chroot "$root" dpkg-query -W -f='${Status}' sortena)"
fi
[ -f "$settings" ] || fail "the purge removed the user's own settings"
pass "purged: nothing of the package stays, the user's settings do"
