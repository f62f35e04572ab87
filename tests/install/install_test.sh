#!/usr/bin/env bash
# Installs the build into a staging folder (DESTDIR) and checks what a Linux desktop
# needs: the program, a valid desktop entry with the MIME package of the types it opens,
# its icon at every size, then starts the
# installed program with a switch that ends it at once.
#   install_test.sh <build folder>
set -euo pipefail
build="$1"
. "$(dirname "$0")/../support/throwaway_home.sh"
use_throwaway_home install
work="$(mktemp -d /tmp/pelm-install-XXXXXX)"
trap 'rm -rf "$work" "$THROWAWAY_HOME"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$work/stage" cmake --install "$build" --prefix /usr >"$work/install.log" || {
    cat "$work/install.log"; fail "cmake --install"; }
root="$work/stage/usr"

[ -x "$root/bin/pelm" ] || fail "bin/pelm is missing or not executable"
# The update check's network module, where the program looks for it beside bin/.
[ -f "$root/lib/pelm/pelm-network.so" ] || fail "lib/pelm/pelm-network.so is missing"
desktop="$root/share/applications/pelm.desktop"
[ -f "$desktop" ] || fail "share/applications/pelm.desktop is missing"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects pelm.desktop"
grep -qx 'Exec=pelm %F' "$desktop" || fail "the desktop entry does not start the installed program"
grep -qx 'Icon=pelm' "$desktop" || fail "the desktop entry does not name the installed icon"
# Every type the entry opens is defined by the installed MIME package, and the desktop's
# database built from it knows a training file by its name.
package="$root/share/mime/packages/pelm.xml"
[ -f "$package" ] || fail "share/mime/packages/pelm.xml is missing"
xmllint --noout "$package" || fail "pelm.xml is no well-formed XML"
types="$(sed -n 's/^MimeType=//p' "$desktop" | tr ';' ' ')"
[ "$(wc -w <<<"$types")" = 8 ] || fail "the desktop entry opens \"$types\", not the eight data-file types"
for type in $types; do
    grep -q "<mime-type type=\"$type\">" "$package" || fail "$type of the desktop entry is not in pelm.xml"
done
update-mime-database "$root/share/mime" || fail "update-mime-database rejects the installed package"
mkdir -p "$work/files" && echo x >"$work/files/x.vtg"
found="$(env XDG_DATA_HOME="$work/nothing" XDG_DATA_DIRS="$root/share" XDG_CURRENT_DESKTOP=GNOME GIO_USE_VFS=local \
    xdg-mime query filetype "$work/files/x.vtg")"
[ "$found" = application/x-pelm-vtg ] || fail "an installed desktop takes x.vtg for \"$found\""

# Each PNG must have the size of the folder it stands in (width and height from IHDR).
for size in 16 32 48 64 128 256; do
    png="$root/share/icons/hicolor/${size}x${size}/apps/pelm.png"
    [ -f "$png" ] || fail "$png is missing"
    dims="$(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}')"
    [ "$dims" = "${size}x${size}" ] || fail "$png is $dims"
done
svg="$root/share/icons/hicolor/scalable/apps/pelm.svg"
[ -f "$svg" ] || fail "$svg is missing"
grep -q '<svg' "$svg" || fail "$svg is no SVG"
for doc in README.md ORIGIN.md COPYING-icons; do
    [ -f "$root/share/doc/pelm/$doc" ] || fail "share/doc/pelm/$doc is missing"
done

# The readme stamp switch creates readme.txt beside the program and ends it.
status=0
QT_QPA_PLATFORM=offscreen timeout 60 "$root/bin/pelm" -XD || status=$?
[ "$status" = 0 ] || fail "the installed program ended with $status"
[ -f "$root/bin/readme.txt" ] || fail "the installed program did not stamp its readme"
echo "installed layout and program: ok"
