#!/usr/bin/env bash
# Takes docs/daemon.png: Plumavex as the display mode of the desktop's
# screen-saver daemon (xscreensaver) on a virtual X display, playing GIF, or
# the built-in animation when none is given.
#   bash scripts/daemon-screenshot.sh [BUILD_DIR [GIF]]
# The daemon launches no display mode as root; as root the script runs it as
# the unprivileged user plumavex-saver, made when missing.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/release}"
gif="${2:-}"
program="$build/shell/plumavex"
[[ -x "$program" ]] || { echo "daemon-screenshot: build $program first" >&2; exit 1; }
command -v xscreensaver >/dev/null || { echo "daemon-screenshot: xscreensaver is not installed" >&2; exit 1; }

as_user=()
if [[ "$(id -u)" == 0 ]]; then
  id plumavex-saver >/dev/null 2>&1 ||
    useradd --system --no-create-home --shell /usr/sbin/nologin plumavex-saver
  as_user=(setpriv --reuid=plumavex-saver --regid="$(id -g plumavex-saver)" --clear-groups)
fi

home="$(mktemp -d)"
xvfb_pid=""
daemon_pid=""
cleanup() {
  [[ -n "$daemon_pid" ]] && kill "$daemon_pid" 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  [[ -n "${PLUMAVEX_KEEP:-}" ]] || rm -rf "$home"
}
trap cleanup EXIT

cp "$program" "$home/plumavex"
mode="$home/plumavex --root"
if [[ -n "$gif" ]]; then
  cp "$gif" "$home/picture.gif"
  mode+=" --gif $home/picture.gif"
fi
cat >"$home/.xscreensaver" <<SETTINGS
mode:		one
selected:	0
timeout:	0:30:00
lock:		False
fade:		False
unfade:		False
splash:		False
programs:	$mode \n
SETTINGS
chmod 755 "$home"
[[ ${#as_user[@]} -gt 0 ]] && chown -R plumavex-saver "$home"

# -ac: the daemon's user may connect to a server that root started.
Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp -noreset -ac >"$home/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s "$home/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$home/display")"

(cd "$home" && exec "${as_user[@]}" env HOME="$home" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin xscreensaver -no-splash) \
  >"$home/daemon.log" 2>&1 &
daemon_pid=$!
for _ in $(seq 100); do xscreensaver-command -activate >/dev/null 2>&1 && break; sleep 0.1; done
sleep 2
mkdir -p "$root/docs"
import -window root "$root/docs/daemon.png"
if grep -q "plumavex:" "$home/daemon.log"; then
  grep "plumavex:" "$home/daemon.log" >&2
  exit 1
fi
xscreensaver-command -deactivate >/dev/null
echo "daemon-screenshot: docs/daemon.png"
