#!/usr/bin/env bash
# Writes the README's pictures into docs/: the demo's road (the stand-in's sample job with the
# sample layout) through the job list, the import, the designer, the preview and the export, as
# the offscreen screen test DemoRoadTest takes them, made smaller (960 pixels wide, 256 colours).
#
#   scripts/screenshots.sh            builds the screen tests in build/ and writes docs/*.png
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target test_app_ui

test=DemoRoadTest.FromTheJobListThroughImportDesignerAndPreviewToTheExport
shots=build/screenshots
rm -f "$shots/${test}_"*.png
QT_QPA_PLATFORM=offscreen ./build/tests/test_app_ui --gtest_filter="$test"

# Each picture of the test under the name the README shows it by.
mkdir -p docs
for step in 1_jobs 2_import 3_designer 4_preview 5_export; do
  shot="$shots/${test}_$step.png"
  [ -s "$shot" ] || { echo "missing screenshot: $shot" >&2; exit 1; }
  convert "$shot" -strip -resize 960x +dither -colors 256 "PNG8:docs/screen-${step#*_}.png"
done
ls -l docs/screen-*.png
