#!/usr/bin/env bash
# The portable folder that `cmake --install` lays out, and the per-user
# menu entry that its install-desktop-entry adds, in a folder whose name
# needs quoting.
# Usage: test_install.sh BUILD_DIR
set -euo pipefail

build=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

prefix="$work/My Apps/ソルテナ \$1"
cmake --install "$build" --prefix "$prefix" >/dev/null

[ -x "$prefix/sortena" ] || fail "no program in the folder"
# The licence it comes under.
cmp -s "$prefix/LICENSE" "$(dirname "${BASH_SOURCE[0]}")/../../../LICENSE" ||
    fail "the folder lacks the program's licence"

# The command-line program beside it reads the settings the window stores
# in that folder.
[ -x "$prefix/sortena-cli" ] || fail "no sortena-cli in the folder"
printf '[Setting]\nChar3=1\nPasswordLengthFixed=12\nOutput=3\n' >"$prefix/sortena.ini"
[ "$("$prefix/sortena-cli" | grep -cx '[0-9]\{12\}')" = 3 ] ||
    fail "sortena-cli does not make what the folder's sortena.ini asks for"
rm "$prefix/sortena.ini"
# The manual pages of both programs, English and Japanese, where man finds
# them through the folder's man/; each renders cleanly, with every heading's
# name.
for page in "$prefix"/man/man1/sortena{,-cli}.1 "$prefix"/man/ja/man1/sortena{,-cli}.1; do
    [ -f "$page" ] || fail "no manual page $page"
    if command -v groff >/dev/null; then
        warnings=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z -k <"$page" 2>&1)
        [ -z "$warnings" ] || fail "$page does not render cleanly: $warnings"
    fi
    if command -v mandoc >/dev/null; then
        lint=$(mandoc -T lint "$page" 2>&1) || fail "mandoc finds faults in $page: $lint"
    fi
    if command -v man >/dev/null; then
        rendered=$(env -i PATH="$PATH" LANG=C.UTF-8 MANWIDTH=80 man -l "$page" 2>&1)
        while IFS= read -r heading; do
            heading=${heading#.SH }
            heading=${heading//\"/}
            [ -n "$heading" ] || fail "$page has an empty heading"
            grep -qxF "$heading" <<<"$rendered" || fail "$page renders without its heading $heading"
        done < <(grep '^\.SH ' "$page")
    fi
done
if command -v man >/dev/null; then
    env -i PATH="$PATH" LANG=C MANPATH="$prefix/man" man sortena-cli 2>/dev/null | grep -q '^SETTINGS FILE$' ||
        fail "man does not find the English page through MANPATH"
    env -i PATH="$PATH" LANG=C man -M "$prefix/man" sortena-cli 2>/dev/null | grep -q 'PasswordLengthStart' ||
        fail "the English page does not describe the settings file"
    env -i PATH="$PATH" LANG=C.UTF-8 man -l "$prefix/man/ja/man1/sortena-cli.1" 2>/dev/null |
        grep -q '似通った文字' || fail "the Japanese page does not describe the options"
fi
[ "$(head -c 8 "$prefix/sortena.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
    fail "sortena.png is no PNG"
entry="$prefix/sortena.desktop"
grep -qx 'Name=ソルテナ' "$entry" || fail "no Name in the folder's entry"
grep -qx 'Categories=Utility;Security;' "$entry" || fail "no Categories in the folder's entry"
grep -q '^Comment=' "$entry" && grep -q '^Comment\[ja\]=' "$entry" || fail "comments missing"
grep -qxF "Exec=\"$work/My Apps/ソルテナ \\\\\$1/sortena\"" "$entry" ||
    fail "Exec is not the quoted absolute path: $(grep ^Exec "$entry")"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry" | grep -v 'hint:' | grep . && fail "desktop-file-validate complains"
fi

export HOME="$work/home"
unset XDG_DATA_HOME
mkdir -p "$HOME"
"$prefix/install-desktop-entry" >/dev/null
menu="$HOME/.local/share/applications/com.example.sortena.desktop"
[ -f "$menu" ] || fail "no menu entry in $menu"
cmp -s "$prefix/sortena.png" "$HOME/.local/share/icons/hicolor/32x32/apps/sortena.png" ||
    fail "the icon was not installed"
grep -qx 'Icon=sortena' "$menu" || fail "the menu entry does not name the installed icon"
grep -qxF "$(grep ^Exec "$entry")" "$menu" || fail "the menu entry runs another program"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$menu" | grep -v 'hint:' | grep . && fail "desktop-file-validate complains"
fi

"$prefix/install-desktop-entry" --uninstall >/dev/null
[ ! -e "$menu" ] || fail "--uninstall left the menu entry"
echo "install: 4 passed, 0 failed"
