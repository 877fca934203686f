#!/usr/bin/env bash
# Installs what is missing, builds and starts Vemitra. "./run.sh --demo" starts it with the
# stand-in photo service and a sample job.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target vemitra
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  exec xvfb-run -a ./build/src/vemitra "$@"
fi
exec ./build/src/vemitra "$@"
