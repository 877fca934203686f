#!/usr/bin/env bash
# Runs one fuzz target for a while: scripts/fuzz.sh TARGET MINUTES [libFuzzer options...]
# The seeds in fuzz/corpus/TARGET are read, never written; what the run finds (new inputs, and
# the input of any crash, leak, timeout or broken property) goes into build-fuzz/runs/TARGET/.
# A finding that was fixed belongs in the seed corpus, so that the regression run keeps it fixed.
set -euo pipefail
source "$(dirname "$0")/fuzz-common.sh"

if [ $# -lt 2 ]; then
  echo "usage: $0 TARGET MINUTES [libFuzzer options...]" >&2
  echo "targets: $(fuzz_targets | tr '\n' ' ')" >&2
  exit 2
fi
target=$1
minutes=$2
shift 2
[ -d "$FUZZ_CORPUS/$target" ] || { echo "no seed corpus fuzz/corpus/$target" >&2; exit 2; }

fuzz_build "$target"
run="$FUZZ_BUILD/runs/$target"
mkdir -p "$run/corpus" "$run/artifacts"
# A single input that takes 25 s is a hang; the first directory receives the new inputs.
exec "$FUZZ_BUILD/fuzz/$target" -max_total_time=$((minutes * 60)) -timeout=25 -print_final_stats=1 \
  -artifact_prefix="$run/artifacts/" "$@" "$run/corpus" "$FUZZ_CORPUS/$target"
