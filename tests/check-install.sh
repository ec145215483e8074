#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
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
for f in bin/musicplayer libexec/musicplayer/musicplayer-songworker share/applications/musicplayer.desktop \
         share/metainfo/org.tidewateraudio.musicplayer.metainfo.xml \
         share/icons/hicolor/scalable/apps/musicplayer.svg \
         share/doc/musicplayer/copyright share/doc/musicplayer/changelog.gz \
         share/man/man1/musicplayer.1.gz; do
  [[ -f "$root/$f" ]] || fail "$f is not installed"
done
[[ -x "$root/bin/musicplayer" ]] || fail "the program is not executable"
[[ -x "$root/libexec/musicplayer/musicplayer-songworker" ]] || fail "the song worker is not executable"
for language in de es fr; do
  [[ -s "$root/share/musicplayer/translations/musicplayer_$language.qm" ]] || fail "no $language translation"
done
# The installed program finds its translations beside it, whatever its prefix.
help=$(env -u DISPLAY -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=de_DE.UTF-8 "$root/bin/musicplayer" --help)
grep -q '^Ein Musikplayer' <<<"$help" || fail "the installed program speaks no German: $help"
for size in 16 22 24 32 48 64 128 256; do
  png="$root/share/icons/hicolor/${size}x${size}/apps/musicplayer.png"
  [[ -f "$png" ]] || fail "no ${size}x${size} icon"
  # PNG header: the width and height at bytes 16..23.
  dims=$(od -An -tu1 -j16 -N8 "$png" | tr -s ' ' | sed 's/^ //')
  [[ "$dims" == "0 0 $((size >> 8)) $((size & 255)) 0 0 $((size >> 8)) $((size & 255))" ]] ||
    fail "the ${size}x${size} icon is $dims"
done
report=$(desktop-file-validate "$root/share/applications/musicplayer.desktop" 2>&1) || fail "desktop-file-validate: $report"
[[ -z "$report" ]] || fail "desktop-file-validate: $report"
grep -q '^X-GNOME-SingleWindow=true$' "$root/share/applications/musicplayer.desktop" || fail "no single-window key"
grep -q '^Exec=musicplayer %F$' "$root/share/applications/musicplayer.desktop" || fail "Exec line"
appstreamcli validate --no-net --pedantic "$root/share/metainfo/org.tidewateraudio.musicplayer.metainfo.xml" ||
  fail "appstreamcli validate"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' \
  "$root/share/doc/musicplayer/copyright" || fail "copyright is not machine-readable"

# The manual names every option the program's --help-all lists.
manual=$(MANWIDTH=200 man -l "$root/share/man/man1/musicplayer.1.gz" 2>/dev/null)
options=$(env -u DISPLAY "$root/bin/musicplayer" --help-all | grep -oE '^ +(-[a-z?], )?--[a-z-]+' | grep -oE -- '--[a-z-]+')
[[ -n "$options" ]] || fail "--help-all lists no options"
for option in $options; do
  word=${option#--}
  grep -qE -- "(^|[ ,])--?$word([ ,=]|$)" <<<"$manual" || fail "the manual does not name $option"
done

# The package, as Debian's own checker sees it: no error, no warning.
if command -v lintian >/dev/null && command -v cpack >/dev/null; then
  packages=$(mktemp -d)
  trap 'rm -rf "$stage" "$packages"' EXIT
  (cd "$build" && cpack -G DEB -B "$packages" >/dev/null)
  deb=$(ls "$packages"/musicplayer_*.deb)
  findings=$(lintian --allow-root --suppress-tags running-with-root-privileges "$deb" 2>&1 |
             grep -E '^[EW]: ' || true)
  [[ -z "$findings" ]] || fail "lintian: $findings"
  depends=$(dpkg-deb -f "$deb" Depends)
  grep -qE -- '-dev\b' <<<"$depends" && fail "the package depends on a build package: $depends"
fi
echo "installed tree valid"
