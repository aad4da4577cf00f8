#!/usr/bin/env bash
# Opens the game in its desktop window on a virtual X display (Xvfb), saves what the display
# shows once the window has drawn, and lets the game run to its end.
#   tools/window-shot.sh OUT.png [inkstory arguments...]
# The game gets --frames 240 unless the arguments give --frames. Exits with the game's status,
# or 4 when the window never showed anything. INKSTORY_BIN names the game (default:
# build/host/inkstory); the game's output is kept in OUT.png.log. WINDOW_SHOT_AFTER (seconds,
# default 0.5) is how long after the first drawing the picture is kept.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$1
shift
bin=${INKSTORY_BIN:-$root/build/host/inkstory}
args=("$@")
[[ " ${args[*]} " == *" --frames "* ]] || args+=(--frames 240)

work=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display of the phone's size plus room; Xvfb picks a free display number and says which.
Xvfb -displayfd 3 -screen 0 1080x1920x24 -fbdir "$work" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "window-shot: Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 5; }
display=":$(cat "$work/display")"

# The screen's size from the core protocol, not from a RandR mode list.
DISPLAY=$display SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} SDL_VIDEO_X11_XRANDR=0 \
  "$bin" "${args[@]}" >"$out.log" 2>&1 &
game_pid=$!

shot=4
for _ in $(seq 600); do
  if ! kill -0 "$game_pid" 2>/dev/null; then break; fi
  if /usr/bin/python3 "$root/tools/xwd2png.py" "$work/Xvfb_screen0" --probe 2>/dev/null; then
    # Drawn at least once: give the picture a moment to settle, then keep it.
    sleep "${WINDOW_SHOT_AFTER:-0.5}"
    /usr/bin/python3 "$root/tools/xwd2png.py" "$work/Xvfb_screen0" "$out" --crop && shot=0
    break
  fi
  sleep 0.1
done
set +e
wait "$game_pid"
status=$?
game_pid=""
set -e
[ "$status" -ne 0 ] && { echo "window-shot: the game exited with $status (see $out.log)" >&2; exit "$status"; }
[ "$shot" -ne 0 ] && { echo "window-shot: the window never showed anything" >&2; exit "$shot"; }
exit 0
