#!/usr/bin/env bash
# Installs the Debian packages Vemitra needs to build, test and run. Safe to run repeatedly:
# it only calls apt-get when a package is missing.
set -euo pipefail

PACKAGES=(
  # build
  cmake ninja-build g++ pkg-config
  # Qt 6 (the offscreen and xcb platform plugins live in qt6-qpa-plugins;
  # the HTTP server's CMake config needs the websockets package)
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-httpserver-dev qt6-websockets-dev
  libgl-dev zlib1g-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # a display for ./run.sh on machines without one, and the start-up smoke test on it
  # (ImageMagick's import takes its screenshot; the test's window tool speaks xcb)
  xvfb xauth imagemagick libxcb1-dev
  # fonts the rendering tests rely on
  fonts-dejavu-core fonts-liberation2
  # independent readers that check our output: codes, metadata, PDF pages
  zxing-cpp-tools libzxing-dev libimage-exiftool-perl exiv2 poppler-utils qpdf
  # Python's csv module reads the participant tables the program writes, as a spreadsheet would
  python3
  # a German UTF-8 locale for the decimal-comma tests
  locales
  # scripts/real-line.sh: a network namespace whose loopback a token bucket limits
  iproute2
  # the fuzz targets' regression run (scripts/fuzz-regression.sh): clang with libFuzzer and the
  # sanitizer runtimes
  clang libclang-rt-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "warning: could not generate de_DE.UTF-8" >&2
fi
