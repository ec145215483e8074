#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up what is missing, builds, and runs every test through CTest: the
# suite as built for use, the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the fuzz targets for a bounded number of runs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/setup.sh --tests
jobs=$(nproc)

bash scripts/build.sh
(cd build && ctest --output-on-failure -j "$jobs")

bash scripts/build.sh sanitize
# Any report from the program's own code fails its test; what the libraries
# keep for the whole run is in the suppressions file.
(cd build-asan &&
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0" \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --output-on-failure -j "$jobs")

bash scripts/build.sh fuzz
(cd build-fuzz && ctest --output-on-failure -j "$jobs")
