# Shared by fuzz.sh and fuzz-regression.sh (sourced, not run): the clang build folder of the fuzz
# targets, configured when missing and built for the targets asked for.
FUZZ_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
FUZZ_BUILD="${VEMITRA_FUZZ_BUILD:-$FUZZ_ROOT/build-fuzz}"
FUZZ_CORPUS="$FUZZ_ROOT/fuzz/corpus"

fuzz_build() {
  if [ ! -f "$FUZZ_BUILD/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S "$FUZZ_ROOT" -B "$FUZZ_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DVEMITRA_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
  fi
  # Two runs started together must not build in the same folder at once.
  flock "$FUZZ_BUILD/.build-lock" cmake --build "$FUZZ_BUILD" -j "${VEMITRA_FUZZ_JOBS:-3}" --target "$@"
}

# Every target that has a seed corpus.
fuzz_targets() {
  local dir
  for dir in "$FUZZ_CORPUS"/*/; do basename "$dir"; done
}

# The fuzzers' own reports stay quiet; a finding prints its stack and the input's file.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$FUZZ_ROOT/fuzz/lsan-suppressions.txt:print_suppressions=0}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
