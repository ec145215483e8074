#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the player needs to build and play; with
# "--tests", also those its tests and benchmarks need. Exits non-zero when
# something is missing and this user cannot install it.
#   setup.sh [--tests] [--list]   --list prints the packages and installs nothing
set -euo pipefail

packages=(g++ make cmake pkg-config qt6-base-dev qt6-qpa-plugins qt6-tools-dev qt6-l10n-tools
          qt6-translations-l10n
          libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev libebur128-dev libtag1-dev
          gstreamer1.0-plugins-base gstreamer1.0-plugins-good
          gstreamer1.0-plugins-ugly gstreamer1.0-libav gstreamer1.0-alsa
          gstreamer1.0-plugins-bad timgm6mb-soundfont
          fonts-liberation glib-networking)
if [[ " $* " == *" --tests "* ]]; then
  packages+=(xvfb xauth openbox x11-utils libxcb1-dev clang libclang-rt-14-dev
             desktop-file-utils appstream dpkg-dev dbus playerctl lintian man-db python3
             icecast2 gstreamer1.0-tools xdotool gir1.2-atspi-2.0 at-spi2-core netpbm)
fi

if [[ " $* " == *" --list "* ]]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q "${missing[@]}"
else
  echo "These packages are missing. Run this as root, then run this script again:" >&2
  echo "  apt-get install -y ${missing[*]}" >&2
  exit 1
fi
