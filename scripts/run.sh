#!/usr/bin/env bash
# Builds the release preset and starts the saver (plumavex /S unless other
# arguments are given). Without a display it runs on a virtual X display,
# saves a screenshot PNG, prints where, and ends the saver with a key press.
# PLUMAVEX_SCREENSHOT (file) and PLUMAVEX_SCREENSHOT_DELAY (seconds, default 3)
# change where and when the screenshot is taken.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash scripts/deps.sh </dev/null
cmake --preset release
cmake --build --preset release -j "$(nproc 2>/dev/null || echo 2)"

saver="$root/build/release/shell/plumavex"
if [[ ! -x "$saver" ]]; then
  echo "run: $saver was not built (the shell has no sources yet?)" >&2
  exit 1
fi

arguments=("$@")
[[ ${#arguments[@]} -eq 0 ]] && arguments=(/S)

if [[ -n "${DISPLAY:-}" ]]; then
  exec "$saver" "${arguments[@]}"
fi

scratch="$(mktemp -d)"
xvfb_pid=""
saver_pid=""
cleanup() {
  [[ -n "$saver_pid" ]] && kill "$saver_pid" 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp >"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [[ -s "$scratch/display" ]] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$scratch/xvfb.log" >&2; echo "run: Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
[[ -s "$scratch/display" ]] || { echo "run: Xvfb did not report a display" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$scratch/display")"
echo "run: virtual display $DISPLAY"

"$saver" "${arguments[@]}" &
saver_pid=$!
sleep "${PLUMAVEX_SCREENSHOT_DELAY:-3}"
if ! kill -0 "$saver_pid" 2>/dev/null; then
  wait "$saver_pid" && code=0 || code=$?
  saver_pid=""
  echo "run: the saver ended by itself (exit status $code) before the screenshot" >&2
  exit 1
fi

shot="${PLUMAVEX_SCREENSHOT:-$root/build/release/plumavex-screenshot.png}"
mkdir -p "$(dirname "$shot")"
import -window root "$shot"
echo "run: screenshot saved to $shot"

# The saver ends at a key press; the dialog ends by its Exit button.
dialog="$(xdotool search --onlyvisible --name '^Configuration$' 2>/dev/null | head -n 1 || true)"
if [[ -n "$dialog" ]]; then
  xdotool mousemove --window "$dialog" 315 215 click 1
else
  xdotool key space
fi
for _ in $(seq 50); do
  kill -0 "$saver_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$saver_pid" 2>/dev/null; then
  echo "run: the program did not end on a key press or its Exit button" >&2
  exit 1
fi
wait "$saver_pid" && code=0 || code=$?
saver_pid=""
echo "run: the program ended with exit status $code"
exit "$code"
