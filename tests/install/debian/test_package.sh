#!/usr/bin/env bash
# The Debian package: what it holds and what it says of itself (lintian,
# desktop-file-validate, appstreamcli), then the package installed with apt
# into a Debian 12 root that the test makes and throws away (mmdebstrap),
# and used there as an ordinary user: sortena-cli from the path, both
# manual pages in English and in Japanese, the window started by its menu
# entry's command on an X server of the test's own, a tick stored on close
# into ~/.config/sortena/sortena.ini and read back on the next start; last,
# apt-get purge, which must leave nothing of the package.
# Usage: test_package.sh sortena_VERSION_ARCH.deb
# Exits 77 (skipped) with a line saying why where the machine allows no
# root of the test's own (neither root nor sudo without a password).
set -euo pipefail

deb=$(realpath "$1")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
fail() { echo "FAILED: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }

# --- What the package holds.
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in ./usr/bin/sortena ./usr/bin/sortena-cli \
    ./usr/share/man/man1/sortena.1.gz ./usr/share/man/man1/sortena-cli.1.gz \
    ./usr/share/man/ja/man1/sortena.1.gz ./usr/share/man/ja/man1/sortena-cli.1.gz \
    ./usr/share/applications/com.example.sortena.desktop \
    ./usr/share/metainfo/com.example.sortena.metainfo.xml \
    ./usr/share/icons/hicolor/scalable/apps/sortena.svg \
    ./usr/share/doc/sortena/copyright; do
    grep -qxF "$path" <<<"$contents" || fail "the package lacks $path"
done
stray=$(grep -v -e '/$' -e '^\./usr/bin/' -e '^\./usr/share/' <<<"$contents" || true)
[ -z "$stray" ] || fail "the package installs outside /usr/bin and /usr/share: $stray"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
# The icon at the sizes software centres show, each as large as its folder
# says (a PNG's width and height are bytes 16 to 23).
for size in 16 24 32 48 64 128 256; do
    png=$unpacked/usr/share/icons/hicolor/${size}x${size}/apps/sortena.png
    [ -f "$png" ] || fail "no ${size}-pixel icon"
    read -r w h < <(od -An -tu1 -j16 -N8 "$png" |
        awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
    [ "$w $h" = "$size $size" ] || fail "the ${size}-pixel icon is ${w}x${h}"
done
grep -qx 'Exec=sortena' "$unpacked/usr/share/applications/com.example.sortena.desktop" ||
    fail "the menu entry does not start sortena from the path"
grep -q '^Files: \*$' "$unpacked/usr/share/doc/sortena/copyright" &&
    grep -q '^License: Expat$' "$unpacked/usr/share/doc/sortena/copyright" ||
    fail "the copyright file is not in Debian's machine-readable format with the licence"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Version)" = 1.0.0.0-1 ] || fail "the version is $(field Version)"
for dependency in libqt6widgets6 libsodium23 qt6-translations-l10n qt6-wayland; do
    grep -qw "$dependency" <<<"$(field Depends)" || fail "Depends lacks $dependency: $(field Depends)"
done
grep -qw fonts-noto-cjk <<<"$(field Recommends)" || fail "the Japanese font is not recommended"
pass "the package holds both programs, their pages, the entry, the icons, the metadata and the copyright"

# --- What the Debian tools say of it: nothing, neither error nor warning.
lintian_out=$(lintian --fail-on error,warning --display-level '>=warning' "$deb" 2>&1) ||
    fail "lintian: $lintian_out"
desktop=$(desktop-file-validate "$unpacked/usr/share/applications/com.example.sortena.desktop" 2>&1 |
    grep -v 'hint:' || true)
[ -z "$desktop" ] || fail "desktop-file-validate: $desktop"
appstreamcli validate --no-net --pedantic "$unpacked/usr/share/metainfo/com.example.sortena.metainfo.xml" \
    >"$unpacked/appstream.log" 2>&1 || fail "appstreamcli: $(cat "$unpacked/appstream.log")"
pass "lintian, desktop-file-validate and appstreamcli validate find nothing"
rm -rf "$unpacked"
trap - EXIT

# --- Installed into a root of the test's own.
as_root=()
if [ "$(id -u)" -ne 0 ]; then
    if ! sudo -n true 2>/dev/null; then
        echo "SKIPPED: making a Debian root to install into needs root or sudo without a password"
        exit 77
    fi
    as_root=(sudo -n)
fi
for tool in mmdebstrap Xvfb openbox xdotool xprop; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/debian --test installs it)"
done

# The X server and window manager the window is shown on, outside the root
# (the root reaches the server through its abstract socket): work, pids,
# fail, pass, wait_for, find_window, DISPLAY.
source "$here/../../e2e/xsession.sh"
x_session
cp "$here/in_root.sh" "$work/in_root.sh"

# The root, made, used and thrown away by mmdebstrap (its target /dev/null):
# Debian 12 from the same archive as this machine's, with man-db and the
# locales; the package is installed by apt as its own --include. The test
# inside runs as a hook while /proc, /sys and /dev are mounted there.
mirror=()
[ -f /etc/apt/sources.list.d/debian.sources ] && mirror=(/etc/apt/sources.list.d/debian.sources)
start=$SECONDS
"${as_root[@]}" mmdebstrap --quiet --variant=apt \
    --include=man-db,locales \
    --include="$deb" \
    --setup-hook="mkdir -p \"\$1$(dirname "$deb")\" && cp '$deb' \"\$1$(dirname "$deb")/\"" \
    --customize-hook="DISPLAY='$DISPLAY' bash '$work/in_root.sh' \"\$1\"" \
    bookworm /dev/null "${mirror[@]}" 2>&1 | tee "$work/root.log" | grep -E '^(ok|FAILED|SKIPPED):' || true
grep -q '^FAILED:' "$work/root.log" && fail "in the root (its log follows)"
grep -q '^ok: purged' "$work/root.log" || fail "the root's test did not finish: $(tail -20 "$work/root.log")"
pass "installed, used as an ordinary user and purged in a root of its own ($((SECONDS - start)) s)"
