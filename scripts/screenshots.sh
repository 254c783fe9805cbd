#!/usr/bin/env bash
# Takes the README's screenshots on a virtual X display: the saver playing the
# built-in animation, and both pages of the configuration dialog.
#   bash scripts/screenshots.sh [BUILD_DIR]   (default build/release)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/release}"
program="$build/shell/plumavex"
[[ -x "$program" ]] || { echo "screenshots: build $program first" >&2; exit 1; }

scratch="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp -noreset >"$scratch/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s "$scratch/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$scratch/display")"
export XDG_CONFIG_HOME="$scratch/config" PLUMAVEX_INSTANCE_LOCK="$scratch/lock"
mkdir -p "$XDG_CONFIG_HOME" "$root/docs"

"$program" /S &
saver=$!
sleep 2
import -window root "$root/docs/saver.png"
xdotool key space
wait "$saver"

"$program" &
dialog=$!
window=""
for _ in $(seq 50); do
  window="$(xdotool search --onlyvisible --name '^Configuration$' 2>/dev/null | head -n 1)" && [[ -n "$window" ]] && break
  sleep 0.1
done
sleep 1
import -window "$window" "$root/docs/dialog-gif.png"
xdotool mousemove --window "$window" 57 12 click 1
sleep 0.5
import -window "$window" "$root/docs/dialog-about.png"
xdotool mousemove --window "$window" 20 12 click 1
sleep 0.3
xdotool mousemove --window "$window" 315 215 click 1
wait "$dialog"
echo "screenshots: docs/saver.png docs/dialog-gif.png docs/dialog-about.png"
