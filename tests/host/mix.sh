#!/usr/bin/env bash
# The whole story played by the bot, its sound mixed as a window would hear it and listened to:
# no sample at full scale, the peak below -1 dBFS (headroom), and no jump (a click at a cut, a
# gain step or a gap). Once as a player who wins, once with wrong answers first (losses, buzzers).
set -uo pipefail
game=$1
content=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for mistakes in 0 1; do
  "$game" --headless --autoplay --mistakes "$mistakes" --mix-report --content "$content" --data-dir "$work/data$mistakes" \
    >"$work/log" 2>&1 || { cat "$work/log"; echo "FAIL: the run with $mistakes mistakes exited $?"; exit 1; }
  line=$(grep '^Mix: ' "$work/log") || { tail -20 "$work/log"; echo "FAIL: no mix report"; exit 1; }
  grep -q 'the story is played through' "$work/log" || { tail -20 "$work/log"; echo "FAIL: the story was not played through"; exit 1; }
  echo "mistakes $mistakes: $line"
  peak=$(echo "$line" | sed -E 's/^Mix: peak (-?[0-9.]+) dBFS.*/\1/')
  echo "$line" | grep -q ', 0 clipped samples, 0 jumps' ||
    { grep -A70 '^Mix: ' "$work/log"; echo "FAIL: the mix clips or jumps"; exit 1; }
  awk -v p="$peak" 'BEGIN { exit !(p <= -1.0) }' || { echo "FAIL: the mix peaks at $peak dBFS, above -1 dBFS"; exit 1; }
done
echo "ok"
