#!/usr/bin/env bash
# Start-up smoke test on a real X server (Xvfb): the program starts on Qt's xcb platform with a
# fresh public Documents folder (optionally beside the photo-service stand-in, with its addresses
# in the environment), shows its window with the dark side menu, makes a job from the keyboard (a
# name typed into the new-job dialog, Enter, Enter on the question), and closes when asked as a
# window manager asks (WM_DELETE_WINDOW): exit code 0, the working folder and the job folder made,
# no options file written.
#
#   SmokeXvfb.sh <vemitra> <vemitra-xwindow> <screenshot.png> [<vemitra-gp-standin>]
#
# Exit code 77 (skipped) only where xvfb-run is missing.
set -euo pipefail

if [ "${1:-}" != "--inside" ]; then
  if ! command -v xvfb-run >/dev/null 2>&1 || ! command -v Xvfb >/dev/null 2>&1; then
    echo "SKIPPED: xvfb-run is missing (scripts/install-deps.sh installs xvfb)."
    exit 77
  fi
  # Xvfb picks a free display itself and reports it (-displayfd): "xvfb-run -a" only guesses one,
  # and two servers started at once by parallel tests can take the same number.
  displayfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$displayfile" 2>/dev/null &
  xvfb=$!
  for _ in $(seq 1 100); do
    [ -s "$displayfile" ] && break
    sleep 0.1
  done
  [ -s "$displayfile" ] || { kill $xvfb 2>/dev/null; echo "FAILED: Xvfb did not start"; exit 1; }
  rc=0
  DISPLAY=":$(tr -d '[:space:]' <"$displayfile")" "$0" --inside "$@" || rc=$?
  kill $xvfb 2>/dev/null || true
  wait $xvfb 2>/dev/null || true
  rm -f "$displayfile"
  exit $rc
fi
shift

vemitra=$1
xwindow=$2
screenshot=$3
standin=${4:-}
title="Vemitra v1.13"

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; exit 1; }

if [ -n "$standin" ]; then
  "$standin" > "$work/standin.txt" &
  pids+=($!)
  for _ in $(seq 1 100); do
    [ "$(grep -c '^VEMITRA_GP_URL_' "$work/standin.txt" || true)" -ge 3 ] && break
    sleep 0.1
  done
  [ "$(grep -c '^VEMITRA_GP_URL_' "$work/standin.txt" || true)" -ge 3 ] || fail "the stand-in printed no addresses"
  while IFS= read -r line; do
    case "$line" in VEMITRA_GP_URL_*=*) export "${line?}";; esac
  done < "$work/standin.txt"
  echo "beside the stand-in at $VEMITRA_GP_URL_API"
fi

mkdir -p "$work/documents"
QT_QPA_PLATFORM=xcb VEMITRA_DOCUMENTS="$work/documents" "$vemitra" > "$work/vemitra.log" 2>&1 &
app=$!
pids+=($app)

window=$("$xwindow" wait "$title" 60 "$app") || { cat "$work/vemitra.log"; fail "no window \"$title\""; }
# Let the first show's work (the job list) and the painting finish.
for _ in $(seq 1 30); do
  [ -d "$work/documents/Vemitra" ] && break
  sleep 0.2
done
sleep 1

mkdir -p "$(dirname "$screenshot")"
import -window "$window" "$screenshot" || fail "import could not take the screenshot"
# Inside the side menu's padding, halfway down: the menu's own colour.
pixel=$(convert "$screenshot" -crop 1x1+12+360 -depth 8 txt:- | tail -n 1)
echo "side menu pixel: $pixel"
case "$pixel" in *"#3B3B3B"*) ;; *) fail "the side menu is not #3B3B3B";; esac

# A new job from the keyboard, as a person makes one: a click on "Create new job...", the name
# typed into the dialog that opens (after the date it suggests), Enter, and Enter on the question.
button=$(convert "$screenshot" -crop 1x1+195+84 -depth 8 txt:- | tail -n 1)
case "$button" in *"#6485C3"*) ;; *) fail "no \"Create new job...\" button at 195,84 ($button)";; esac
"$xwindow" click "$window" 195 84 || fail "could not click \"Create new job...\""
dialog=$("$xwindow" wait "New job" 20 "$app") || { cat "$work/vemitra.log"; fail "no dialog \"New job\""; }
# The dialog takes the keyboard once it is active.
sleep 1
"$xwindow" type "$dialog" "Demo School" || fail "could not type into \"New job\""
"$xwindow" key "$dialog" Return || fail "could not press Enter in \"New job\""
question=$("$xwindow" wait "Confirmation" 20 "$app") || fail "Enter in \"New job\" did not ask to make the job"
sleep 1
"$xwindow" key "$question" Return || fail "could not press Enter in \"Confirmation\""
# The folder is made first, then the job file written into it.
jobs=()
for _ in $(seq 1 100); do
  mapfile -t jobs < <(find "$work/documents/Vemitra" -mindepth 2 -maxdepth 2 -path '*/????-??-?? Demo School/Job.VemitraJob')
  [ "${#jobs[@]}" -gt 0 ] && break
  sleep 0.1
done
[ "${#jobs[@]}" -eq 1 ] || { ls "$work/documents/Vemitra"; fail "no job \"<date> Demo School\" with its job file"; }
echo "job made: $(basename "$(dirname "${jobs[0]}")")"

"$xwindow" close "$window" || fail "could not send WM_DELETE_WINDOW"
rc=0
for _ in $(seq 1 300); do
  kill -0 "$app" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$app" 2>/dev/null; then
  cat "$work/vemitra.log"
  # What the program is doing instead of ending: its window as it stands and, where gdb is
  # installed, every thread's stack.
  import -window root "${screenshot%.png}.stuck.png" 2>/dev/null || true
  if command -v gdb >/dev/null 2>&1; then
    gdb -p "$app" -batch -ex "thread apply all bt 12" 2>/dev/null | grep -E '^(Thread|#)' || true
  fi
  fail "the program did not end after WM_DELETE_WINDOW"
fi
wait "$app" || rc=$?
[ "$rc" -eq 0 ] || { cat "$work/vemitra.log"; fail "exit code $rc"; }
[ -d "$work/documents/Vemitra" ] || fail "the working folder was not made"
[ ! -e "$work/documents/Vemitra/Vemitra.options" ] || fail "a normal exit wrote the options file"
echo "1 passed, 0 failed"
