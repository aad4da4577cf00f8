#!/usr/bin/env bash
# The story played through headless by the bot: from a fresh data folder to the coming-soon
# HUB, again from the finished save, and resumed after a kill between two levels. What must be
# played comes from the content's story, so a new level needs no edit here.
set -uo pipefail
game=$1
content=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; echo "--- log:"; cat "$work/log" 2>/dev/null; exit 1; }

run() {  # run <data dir> <extra flags...>; the log lands in $work/log; $run_content overrides the content
    local data=$1; shift
    "$game" --headless --autoplay --content "${run_content:-$content}" --data-dir "$data" "$@" >"$work/log" 2>&1
}

# What the story says the log must show: each level's stages in order, then the coming-soon HUB.
story_lines() {  # story_lines all | first-title | second-first-stage
    STORY="$content/story/story.json" WHAT=$1 /usr/bin/python3 -c '
import json, os
story = json.load(open(os.environ["STORY"]))
levels = [((c, h, l), level) for c, chapter in enumerate(story["chapters"])
          for h, hub in enumerate(chapter["hubs"]) for l, level in enumerate(hub["levels"])]
def name(at, level): return "Level (%d, %d, %d) \"%s\"" % (*at, level["levelTitle"])
what = os.environ["WHAT"]
if what == "all":
    for at, level in levels:
        for stage in level["stages"]: print(name(at, level) + ": stage " + stage)
        print(name(at, level) + " finished")
    print("coming soon")
elif what == "first-title":
    print(levels[0][1]["levelTitle"])
else:
    at, level = levels[1]
    print(name(at, level) + ": stage " + level["stages"][0])
'
}

# 1. A fresh save plays every level, in order, then reaches the coming-soon HUB.
run "$work/fresh" || fail "the first run exited $?"
want=$(story_lines all) || fail "the story could not be read"
[ "$(echo "$want" | grep -c finished)" -ge 2 ] || fail "the story has fewer than two levels; the resume check needs two"
got=$(grep -E 'stage |finished|coming soon' "$work/log")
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
grep -qE "^Playing '[^']+' again" "$work/log" || fail "no minigame was lost and played again"
grep -q 'coming soon' "$work/log" || fail "the run with mistakes did not reach the end"

# 4. Killed between two levels, the game resumes at the level that was current.
first_title=$(story_lines first-title)
"$game" --headless --autoplay --realtime --content "$content" --data-dir "$work/killed" >"$work/log" 2>&1 &
pid=$!
for _ in $(seq 1 800); do
  grep -qF "\"$first_title\" finished" "$work/log" && break
  sleep 0.05
done
kill -9 "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
grep -qF "\"$first_title\" finished" "$work/log" || fail "the first level never finished"
run "$work/killed" || fail "the resumed run exited $?"
first=$(grep -m1 'stage ' "$work/log")
second=$(story_lines second-first-stage)
[ "$first" = "$second" ] || fail "resumed at \"$first\" instead of \"$second\""

# 5. A level that only the story names (its HUB scene has no manager for it) plays through the
#    HUB's level template, with a minigame scene that the manifest's folder picks up.
extra="$work/content-extra"
cp -r "$content" "$extra"
CONTENT="$extra" /usr/bin/python3 -c '
import json, os
root = os.environ["CONTENT"]
path = os.path.join(root, "story/story.json")
story = json.load(open(path))
hub = story["chapters"][0]["hubs"][-1]
hub["levels"].append({"levelTitle": "Extra Taps", "stages": ["intro", "minigame", "win"],
                      "minigameSceneName": "Mini_ExtraTaps", "useMinigameTransition": True})
json.dump(story, open(path, "w"))
scene = json.load(open(os.path.join(root, "scenes/minigames/Mini_TapLamp.json")))
json.dump(scene, open(os.path.join(root, "scenes/minigames/Mini_ExtraTaps.json"), "w"))
' || fail "the extra level could not be written"
at=$(CONTENT="$extra" /usr/bin/python3 -c '
import json, os
story = json.load(open(os.path.join(os.environ["CONTENT"], "story/story.json")))
hubs = story["chapters"][0]["hubs"]
print("%d_%d" % (len(hubs) - 1, len(hubs[-1]["levels"]) - 1))')
printf '0_%s_MG_0\tTap twice\tToca dos veces\tانقر مرتين\t2回タップ\n0_%s_WIN_0\tDone!\t¡Listo!\tتم!\tできた！\n' "$at" "$at" \
  >>"$extra/localization/texts.tsv"
run_content=$extra run "$work/extra" || fail "the run with an extra level exited $?"
for stage in intro minigame win; do
  grep -qE "\"Extra Taps\": stage $stage" "$work/log" || fail "the extra level did not play its $stage stage"
done
grep -q 'coming soon' "$work/log" || fail "the run with an extra level did not reach the end"
grep -qE '^(warning|error):' "$work/log" && fail "the run with an extra level logged warnings or errors"

echo "playthrough: 5 passed, 0 failed"
