#!/usr/bin/env bash
# Runs every fuzz target once over its seed corpus (fuzz/corpus/<target>/), with the sanitizers of
# the fuzz build: a few seconds that show no fixed finding came back. Exits non-zero when any
# input crashes, leaks, hangs or breaks a property. scripts/fuzz-regression.sh [TARGET...]
set -euo pipefail
source "$(dirname "$0")/fuzz-common.sh"

if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < <(fuzz_targets)
fi
fuzz_build "${targets[@]}"

failed=()
for target in "${targets[@]}"; do
  inputs=$(find "$FUZZ_CORPUS/$target" -type f | wc -l)
  # -runs=0: read and run every input of the corpus, then stop without mutating.
  if "$FUZZ_BUILD/fuzz/$target" -runs=0 -timeout=25 -artifact_prefix="$FUZZ_BUILD/$target." "$FUZZ_CORPUS/$target" >"$FUZZ_BUILD/$target.regression.log" 2>&1; then
    echo "fuzz regression: $target: $inputs inputs passed"
  else
    echo "fuzz regression: $target FAILED (log: $FUZZ_BUILD/$target.regression.log)"
    tail -n 30 "$FUZZ_BUILD/$target.regression.log"
    failed+=("$target")
  fi
done
echo "fuzz regression over ${#targets[@]} targets: $((${#targets[@]} - ${#failed[@]})) passed, ${#failed[@]} failed"
[ ${#failed[@]} -eq 0 ]
