#!/usr/bin/env bash
# Broken content gets one clear line and a defined outcome, never a crash: each case copies
# the content folder, breaks one thing, and checks the exit status and the line that says why.
set -uo pipefail
game=$1
content=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

# case <name> <expected exit> <text the log must hold> <python that breaks $dir>
case_() {
    local name=$1 status=$2 text=$3 breakage=$4
    local dir="$work/$name"
    cp -r "$content" "$dir"
    DIR="$dir" /usr/bin/python3 -c "import os, json; dir = os.environ['DIR']; $breakage"
    "$game" --headless --autoplay --content "$dir" --data-dir "$work/$name-data" >"$work/$name.log" 2>&1
    local got=$?
    if [ "$got" -eq "$status" ] && grep -qF -- "$text" "$work/$name.log"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL $name: exit $got (wanted $status), log must hold: $text"
        sed 's/^/    /' "$work/$name.log" | tail -20
    fi
}

edit_story='
def edit(change):
    path = os.path.join(dir, "story/story.json")
    story = json.load(open(path))
    change(story)
    json.dump(story, open(path, "w"))
'

case_ missing-minigame 3 "'Mini_Missing' cannot be loaded: it is not in the content manifest" "$edit_story
def change(s): s['chapters'][0]['hubs'][0]['levels'][0]['minigameSceneName'] = 'Mini_Missing'
edit(change)"

case_ empty-hub 1 "HUB (0, 1) has no levels" "$edit_story
def change(s): s['chapters'][0]['hubs'][1]['levels'] = []
edit(change)"

case_ missing-hub-scene 3 "'Hub_Nowhere' cannot be loaded" "$edit_story
def change(s): s['chapters'][0]['hubs'][0]['HubSceneName'] = 'Hub_Nowhere'
edit(change)"

# Titles are expected to be unique, but a repeat only mixes up what keys on titles: play on.
case_ repeated-title 0 "share the title" "$edit_story
def change(s):
    levels = s['chapters'][0]['hubs'][0]['levels']
    levels[1]['levelTitle'] = levels[0]['levelTitle']
edit(change)"

# A level that never moves the story on ends once and leaves the HUB waiting, the bot stalled.
case_ level-without-minigame 3 "has finished but the story has not moved on; the HUB waits" "$edit_story
def change(s): s['chapters'][0]['hubs'][0]['levels'][0]['stages'] = ['intro']
edit(change)"

case_ dangling-reference 1 "nowhere" "
path = os.path.join(dir, 'scenes/Boot.json')
boot = json.load(open(path))
def walk(node):
    for component in node.get('components', []):
        if component['type'] == 'SplashScreenManager':
            component['fields']['logo'] = {'ref': 'nowhere'}
    for child in node.get('children', []):
        walk(child)
for root in boot['objects']:
    walk(root)
json.dump(boot, open(path, 'w'))"

case_ malformed-scene 1 "Boot.json" "
path = os.path.join(dir, 'scenes/Boot.json')
open(path, 'w').write(open(path).read()[:200])"

echo "bad content: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
