#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   ./test.sh               the normal build, in build/
#   ./test.sh --sanitizers  the same suite built with the address and undefined-behaviour
#                           sanitizers, in build-asan/: any report fails the test that made it
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh

build=build
timeout=600
options=()
if [ "${1:-}" = "--sanitizers" ]; then
  build=build-asan
  # Instrumented code runs a few times slower; the slowest tests get the room they need.
  timeout=1800
  sanitize="-fsanitize=address,undefined"
  options=("-DCMAKE_CXX_FLAGS=$sanitize -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
           "-DCMAKE_EXE_LINKER_FLAGS=$sanitize")
  # A report ends the program with an error; leaks are reported at its exit. Only reports from
  # inside Qt and the system libraries are suppressed (each with its reason in the file).
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
  export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan-suppressions.txt:print_suppressions=0}"
elif [ $# -gt 0 ]; then
  echo "usage: $0 [--sanitizers]" >&2
  exit 2
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEMITRA_WERROR=ON "${options[@]}"
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}" --timeout "$timeout"
