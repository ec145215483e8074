#!/usr/bin/env bash
# The installed tree, in a DESTDIR of its own: every file where the desktop
# looks for it, and the desktop entry and the AppStream file valid.
#   check-install.sh BUILDFOLDER
set -euo pipefail
build=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
root="$stage/usr"
for f in bin/musicplayer share/applications/musicplayer.desktop \
         share/metainfo/org.tidewateraudio.musicplayer.metainfo.xml \
         share/icons/hicolor/scalable/apps/musicplayer.svg; do
  [[ -f "$root/$f" ]] || fail "$f is not installed"
done
[[ -x "$root/bin/musicplayer" ]] || fail "the program is not executable"
for size in 16 22 24 32 48 64 128 256; do
  png="$root/share/icons/hicolor/${size}x${size}/apps/musicplayer.png"
  [[ -f "$png" ]] || fail "no ${size}x${size} icon"
  # PNG header: the width and height at bytes 16..23.
  dims=$(od -An -tu1 -j16 -N8 "$png" | tr -s ' ' | sed 's/^ //')
  [[ "$dims" == "0 0 $((size >> 8)) $((size & 255)) 0 0 $((size >> 8)) $((size & 255))" ]] ||
    fail "the ${size}x${size} icon is $dims"
done
# desktop-file-utils 0.26 (Debian 12) predates SingleMainWindow (Desktop Entry 1.5): that one line alone is let pass.
report=$(desktop-file-validate "$root/share/applications/musicplayer.desktop" 2>&1 || true)
problems=$(grep -v 'key "SingleMainWindow"' <<<"$report" || true)
[[ -z "$problems" ]] || fail "desktop-file-validate: $problems"
grep -q '^SingleMainWindow=true$' "$root/share/applications/musicplayer.desktop" || fail "no SingleMainWindow"
grep -q '^Exec=musicplayer %F$' "$root/share/applications/musicplayer.desktop" || fail "Exec line"
appstreamcli validate --no-net "$root/share/metainfo/org.tidewateraudio.musicplayer.metainfo.xml" ||
  fail "appstreamcli validate"
echo "installed tree valid"
