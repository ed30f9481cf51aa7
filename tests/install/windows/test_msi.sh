#!/usr/bin/env bash
# The Windows installer under wine, in a copy of the tests' prefix: msiexec
# /i /qn installs per-machine into Program Files\Sortena with a Start-menu
# shortcut and one entry in Apps & features, both named ソルテナ (the entry
# with its version and publisher); the
# installed sortena-cli.exe prints passwords and names the user's settings
# file; the installed window stores its settings into
# %APPDATA%\Sortena\sortena.ini, not beside itself; a later version (1.0.1,
# made here from the same zip) replaces the first, leaving one entry;
# msiexec /x /qn removes everything but the user's settings.
# Usage: test_msi.sh ZIP MSI ICON
# Needs WINEPREFIX (scripts/wine-prefix), wixl and msibuild; exits 77 where no X
# server starts.
set -euo pipefail

zip=$(realpath "$1")
msi=$(realpath "$2")
icon=$(realpath "$3")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
: "${WINEPREFIX:?WINEPREFIX names the prefix (scripts/wine-prefix)}"
[ "$zip" -nt "$msi" ] && { echo "FAILED: $msi is older than $zip: make it again (scripts/windows)"; exit 1; }
# shellcheck source=tests/e2e/xsession.sh
source "$here/../../e2e/xsession.sh"
need_tools "the installer's test" Xvfb openbox xdotool xprop wine wineserver winepath wixl msibuild iconv
x_session
# The installation changes the prefix: a copy of the tests' own, thrown
# away with the test. Wine makes no menu entries of the user's for it.
cp -a "$WINEPREFIX" "$work/prefix"
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml="
# The programs' windows, the keyboard focus, start_wine_program; wineserver
# -k at the end.
# shellcheck source=tests/e2e/windows/wine_session.sh
source "$here/../../e2e/windows/wine_session.sh"

c=$WINEPREFIX/drive_c
folder="$c/Program Files/Sortena"
appdata=$(wine cmd /c echo %APPDATA% </dev/null 2>/dev/null | tr -d '\r')
user_settings=$(winepath -u "$appdata\\Sortena\\sortena.ini" 2>/dev/null)
[ -n "$user_settings" ] || fail "no %APPDATA% in the prefix"

# msiexec with its log in C:\msi.log, one call's log at a time; wine
# writes it in the ANSI code page, so it is read as it stands.
install() {
    rm -f "$c/msi.log"
    wine msiexec "$@" /qn /l*v 'C:\msi.log' </dev/null >>"$logs/msiexec.log" 2>&1 || fail "msiexec $* failed"
    wineserver -w
    cp "$c/msi.log" "$logs/msi.log"
}
# A property as the installation resolved it.
property() { sed -n "s/^Property(S): $1 = //p" "$logs/msi.log" | tr -d '\r' | tail -1; }
# Apps & features: each entry of the programs' (named ソルテナ or Sortena,
# or published by the programs' makers) as "KEY|name|version|publisher",
# one a line, KEY the entry's key (the product code). Read from the registry
# as reg exports it (UTF-16), whatever the console's code page, in which a
# Japanese name would be question marks.
entries() {
    rm -f "$c/uninstall.reg"
    wine reg export 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' 'C:\uninstall.reg' /y \
        </dev/null >>"$logs/reg.log" 2>&1 || fail "reg export of the Uninstall key failed"
    iconv -f UTF-16 -t UTF-8 "$c/uninstall.reg" | tr -d '\r' | awk '
        function flush() {
            if (name ~ /^(ソルテナ|Sortena)$/ || publisher == "The Sortena authors")
                print key "|" name "|" version "|" publisher
            key = name = version = publisher = ""
        }
        function value() { v = $0; sub(/^"[^"]*"="/, "", v); sub(/"$/, "", v); return v }
        /^\[/ { flush(); key = $0; sub(/^.*\\/, "", key); sub(/\]$/, "", key) }
        /^"DisplayName"="/ { name = value() }
        /^"DisplayVersion"="/ { version = value() }
        /^"Publisher"="/ { publisher = value() }
        END { flush() }'
}

# --- Installed for every user.
install /i "$msi"
for file in sortena.exe sortena-cli.exe README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt; do
    [ -f "$folder/$file" ] || fail "Program Files\\Sortena lacks $file: $(ls "$folder" 2>&1)"
done
[ -d "$folder/licenses" ] || fail "the libraries' licences are not installed"
unzip_dir=$work/zip
mkdir "$unzip_dir" && (cd "$unzip_dir" && cmake -E tar xf "$zip")
cmp -s "$folder/sortena.exe" "$unzip_dir"/sortena-*-win64/sortena.exe ||
    fail "the installed sortena.exe is not the zip's"
[ "$(head -c 3 "$folder/README.txt" | od -An -tx1 | tr -d ' ')" = efbbbf ] &&
    grep -q $'\r$' "$folder/README.txt" && ! grep -q $'[^\r]$' <(head -c 4096 "$folder/README.txt") ||
    fail "README.txt is not UTF-8 with a byte-order mark and CR LF lines"
# For every user: ALLUSERS, and the programs in Program Files. The shortcut
# goes to the Start menu the installation chose (Windows gives a per-machine
# installation the all-users menu; wine's msi resolves ProgramMenuFolder to
# the user's own menu even then).
[ "$(property ALLUSERS)" = 1 ] || fail "not installed for every user: ALLUSERS=$(property ALLUSERS)"
menu=$(property ProgramMenuFolder)
[ -n "$menu" ] || fail "the log names no ProgramMenuFolder"
shortcut="$(winepath -u "$menu")/ソルテナ.lnk"
[ -f "$shortcut" ] || fail "no Start-menu shortcut in $menu: $(find "$c" -name '*.lnk' 2>/dev/null)"
[ "$(entries)" = "$(property ProductCode)|ソルテナ|1.0.0.0|The Sortena authors" ] ||
    fail "Apps & features shows: $(entries)"
pass "msiexec /i /qn installs into Program Files\\Sortena, with the shortcut ソルテナ and one entry (ソルテナ, 1.0.0.0, the publisher)"

# --- The installed programs keep the user's settings in %APPDATA%\Sortena.
out=$(wine "$folder/sortena-cli.exe" -n 3 -l 12 -c d </dev/null 2>>"$logs/cli.log" | tr -d '\r')
[ "$(grep -cx '[0-9]\{12\}' <<<"$out")" = 3 ] || fail "sortena-cli.exe printed: $out"
wine "$folder/sortena-cli.exe" --help </dev/null 2>/dev/null | tr -d '\r' |
    grep -qixF "  $appdata\\Sortena\\sortena.ini" || fail "sortena-cli.exe --help does not name %APPDATA%\\Sortena\\sortena.ini"
pass "the installed sortena-cli.exe prints passwords and reads %APPDATA%\\Sortena\\sortena.ini"

start_wine_program "$folder/sortena.exe"
keys alt+c space alt+F4
wait_for "the installed window did not end after Alt+F4" 120 sh -c "! kill -0 $app"
wineserver -w
[ -f "$user_settings" ] || fail "no settings in %APPDATA%\\Sortena after the close: $(ls "$(dirname "$user_settings")" 2>&1)"
tr -d '\r' <"$user_settings" | grep -qx 'Char1=1' || fail "the tick was not stored: $(cat "$user_settings")"
[ ! -e "$folder/sortena.ini" ] || fail "the window wrote sortena.ini into Program Files"
pass "the installed window stores its settings into %APPDATA%\\Sortena\\sortena.ini"

# --- A later version replaces the first.
later=$work/sortena-1.0.1-win64.msi
cmake -DZIP="$zip" -DICON="$icon" -DVERSION=1.0.1 -DOUTPUT="$later" \
    -P "$here/../../../packaging/windows/msi.cmake" >"$logs/wixl.log" 2>&1 || fail "wixl could not make the 1.0.1 installer"
install /i "$later"
[ "$(entries)" = "$(property ProductCode)|ソルテナ|1.0.1|The Sortena authors" ] || fail "after 1.0.1, Apps & features shows: $(entries)"
[ -f "$folder/sortena.exe" ] && [ -f "$shortcut" ] || fail "1.0.1 left no program or shortcut"
pass "1.0.1 replaces 1.0.0.0: one entry, the programs and the shortcut in place"

# --- Removed: everything but the user's settings.
install /x "$later"
[ -z "$(entries)" ] || fail "Apps & features still shows: $(entries)"
[ ! -e "$folder" ] || [ -z "$(ls -A "$folder")" ] || fail "Program Files\\Sortena keeps: $(ls -A "$folder")"
[ ! -e "$shortcut" ] || fail "the shortcut stays"
! wine reg query 'HKLM\Software\Sortena' </dev/null >/dev/null 2>&1 || fail "HKLM\\Software\\Sortena stays"
[ -f "$user_settings" ] || fail "the removal took the user's settings"
pass "msiexec /x /qn removes everything but the user's settings"
