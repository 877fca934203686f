#!/usr/bin/env bash
# Installs what is missing, builds and starts Vemitra. "./run.sh --demo" first starts the local
# stand-in of the photo service with a sample job (account "demo", password "demo") and points
# Vemitra at it, and puts a sample layout into the "Tessora" folder of the public Documents folder
# (an existing file of that name is kept).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

# "--demo" is this script's switch; the program gets the other arguments (its first one is shown
# at start-up and may switch screens into a special mode).
demo=0
args=()
for a in "$@"; do
  if [ "$a" = "--demo" ]; then demo=1; else args+=("$a"); fi
done

if [ $demo -eq 1 ]; then
  cmake --build build --target vemitra vemitra-gp-standin vemitra-sample-layout
  # A sample layout (photo, names, QR code, Code 128) where "Add template..." starts looking.
  ./build/src/vemitra-sample-layout
  standin_out=$(mktemp)
  ./build/tests/support/GpStandIn/vemitra-gp-standin > "$standin_out" &
  standin_pid=$!
  trap 'kill $standin_pid 2>/dev/null || true; rm -f "$standin_out"' EXIT
  for _ in $(seq 1 100); do
    [ "$(grep -c '^VEMITRA_GP_URL_' "$standin_out" || true)" -ge 3 ] && break
    sleep 0.1
  done
  while IFS= read -r line; do
    case "$line" in VEMITRA_GP_URL_*=*) export "${line?}";; esac
  done < "$standin_out"
else
  cmake --build build --target vemitra
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  xvfb-run -a ./build/src/vemitra "${args[@]}"
else
  ./build/src/vemitra "${args[@]}"
fi
