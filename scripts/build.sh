#!/usr/bin/env bash
# Configures and builds into ./build (or $BUILD_DIR).
#   build.sh player   the player alone: no tests, no benchmarks
#   build.sh          everything: the player, the tests and the benchmarks
#   --configure-only  configures and stops
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${BUILD_DIR:-build}"
if [[ "${1:-all}" == "player" ]]; then
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DMUSICPLAYER_BENCH=OFF >/dev/null
  [[ "${2:-}" == "--configure-only" ]] && exit 0
  cmake --build "$dir" -j "$(nproc)" --target musicplayer
else
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DMUSICPLAYER_BENCH=ON >/dev/null
  cmake --build "$dir" -j "$(nproc)"
fi
