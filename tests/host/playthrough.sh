#!/usr/bin/env bash
# The story played through headless by the bot: from a fresh data folder to the coming-soon
# HUB, again from the finished save, and resumed after a kill between two levels.
set -uo pipefail
game=$1
content=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; echo "--- log:"; cat "$work/log" 2>/dev/null; exit 1; }

run() {  # run <data dir> <extra flags...>; the log lands in $work/log
    local data=$1; shift
    "$game" --headless --autoplay --content "$content" --data-dir "$data" "$@" >"$work/log" 2>&1
}

# 1. A fresh save plays every level, in order, then reaches the coming-soon HUB.
run "$work/fresh" || fail "the first run exited $?"
expected=(
  'Level (0, 0, 0) "Wake the Lamp": stage intro'
  'Level (0, 0, 0) "Wake the Lamp": stage minigame'
  'Level (0, 0, 0) "Wake the Lamp": stage postWin'
  'Level (0, 0, 0) "Wake the Lamp" finished'
  'Level (0, 0, 1) "Pick the Star": stage intro'
  'Level (0, 0, 1) "Pick the Star": stage minigame'
  'Level (0, 0, 1) "Pick the Star" finished'
  'Level (0, 1, 0) "Apples in a Row": stage intro'
  'Level (0, 1, 0) "Apples in a Row": stage minigame'
  'Level (0, 1, 0) "Apples in a Row": stage win'
  'Level (0, 1, 0) "Apples in a Row": stage postWin'
  'Level (0, 1, 0) "Apples in a Row" finished'
  'coming soon'
)
got=$(grep -E 'stage |finished|coming soon' "$work/log")
want=$(printf '%s\n' "${expected[@]}")
diff <(echo "$got" | sed -E 's/^HUB .*coming soon.*/coming soon/') <(echo "$want") >"$work/diff" ||
  { cat "$work/diff"; fail "the levels were not played in story order"; }
grep -qE '^Ran [0-9]+ frames' "$work/log" || fail "no frame count was printed"
grep -qE '^(warning|error):' "$work/log" && fail "the playthrough logged warnings or errors"

# 2. The same save starts at the coming-soon HUB and plays nothing.
run "$work/fresh" || fail "the second run exited $?"
grep -q 'coming soon' "$work/log" || fail "the finished save did not start at the coming-soon HUB"
grep -q 'stage' "$work/log" && fail "the finished save played a level again"

# 3. Wrong answers lose a minigame, which is played again, and the story still ends.
run "$work/mistakes" --mistakes 3 || fail "the run with mistakes exited $?"
grep -q "Playing 'Mini_PickStar' again" "$work/log" || fail "the lost minigame was not played again"
grep -q 'coming soon' "$work/log" || fail "the run with mistakes did not reach the end"

# 4. Killed between two levels, the game resumes at the level that was current.
"$game" --headless --autoplay --realtime --content "$content" --data-dir "$work/killed" >"$work/log" 2>&1 &
pid=$!
for _ in $(seq 1 800); do
  grep -q '"Wake the Lamp" finished' "$work/log" && break
  sleep 0.05
done
kill -9 "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
grep -q '"Wake the Lamp" finished' "$work/log" || fail "the first level never finished"
run "$work/killed" || fail "the resumed run exited $?"
first=$(grep -m1 'stage ' "$work/log")
[ "$first" = 'Level (0, 0, 1) "Pick the Star": stage intro' ] || fail "resumed at \"$first\" instead of the second level"

echo "playthrough: 4 passed, 0 failed"
