#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures and builds.
#   build.sh player     the player alone into build/: no tests, no benchmarks
#   build.sh            everything into build/: the player, the tests and the benchmarks
#   build.sh sanitize   the tests with AddressSanitizer and UBSan into build-asan/
#   build.sh fuzz       the libFuzzer targets, with clang, into build-fuzz/
#   --configure-only    configures and stops
# BUILD_DIR chooses another folder.
set -euo pipefail
cd "$(dirname "$0")/.."
what="${1:-all}"
case "$what" in
  player)   dir=build;      options=(-DBUILD_TESTING=OFF -DMUSICPLAYER_BENCH=OFF); targets=(--target musicplayer) ;;
  all)      dir=build;      options=(-DBUILD_TESTING=ON -DMUSICPLAYER_BENCH=ON); targets=() ;;
  sanitize) dir=build-asan; options=(-DBUILD_TESTING=ON -DMUSICPLAYER_BENCH=OFF -DMUSICPLAYER_SANITIZE=ON); targets=() ;;
  fuzz)     dir=build-fuzz; options=(-DCMAKE_CXX_COMPILER=clang++ -DMUSICPLAYER_FUZZ=ON); targets=() ;;
  *) echo "usage: build.sh [player|all|sanitize|fuzz] [--configure-only]" >&2; exit 2 ;;
esac
dir="${BUILD_DIR:-$dir}"
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
[[ "${2:-}" == "--configure-only" ]] && exit 0
cmake --build "$dir" -j "$(nproc)" "${targets[@]}"
