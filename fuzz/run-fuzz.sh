#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a fuzz target for RUNS inputs, starting from its seed corpus, which it
# leaves as it is.  run-fuzz.sh TARGET SEEDS RUNS [more libFuzzer options]
set -euo pipefail
target=$1 seeds=$2 runs=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus"
# A crash is kept beside the build for a look: crash-<hash>.
exec "$target" -runs="$runs" -max_len=4096 -artifact_prefix="$PWD/" "$@" "$work/corpus" "$seeds"
