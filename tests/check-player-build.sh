#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The start command on a machine with none of the test packages: the player's
# package list holds none of them, and its build configures without them and
# makes no test or benchmark. As root the X test tools are hidden in a private
# mount namespace, as on a fresh machine.
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
fail() { echo "FAIL: $*" >&2; exit 1; }

player=$(bash "$src/scripts/setup.sh" --list)
for p in xvfb xauth openbox x11-utils libxcb1-dev clang libclang-rt-14-dev; do
  grep -qx "$p" <<<"$player" && fail "the player's set-up installs $p, which only the tests need"
done
grep -qx gstreamer1.0-alsa <<<"$player" || fail "the player's set-up lacks the ALSA output"
grep -q sudo "$src/scripts/setup.sh" && fail "the set-up hint assumes sudo"

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
configure="BUILD_DIR='$dir/build' bash '$src/scripts/build.sh' player --configure-only"
if [[ $(id -u) -eq 0 ]] && unshare -m true 2>/dev/null; then
  hide=""
  for tool in xvfb-run Xvfb openbox xauth; do
    path=$(command -v "$tool" || true)
    [[ -n "$path" ]] && hide+="mount --bind /dev/null '$path'; "
  done
  unshare -m bash -c "$hide $configure" \
    || fail "the player does not configure without the test tools"
  echo "configured with xvfb-run, Xvfb, openbox and xauth hidden"
else
  eval "$configure" || fail "the player does not configure"
fi

targets=$(cmake --build "$dir/build" --target help)
grep -q musicplayer <<<"$targets" || fail "no musicplayer target"
if grep -E 'tst_|playlistbench|mapwait|testsupport' <<<"$targets"; then
  fail "the player's build makes tests or benchmarks"
fi
grep -q XVFB_RUN "$dir/build/CMakeCache.txt" && fail "the player's build looks for xvfb-run"
echo "player build: musicplayer only"
