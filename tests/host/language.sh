#!/usr/bin/env bash
# --language starts the game in a language of the text tables, over the device's and the saved
# one, and stores nothing; an unknown language is refused with the list.
set -uo pipefail
game=$1
content=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# The digest of the last of 360 frames: the village HUB with its first dialogue bubble.
shot() {  # shot <data dir> <flags...>
    local data=$1; shift
    "$game" --headless --frames 360 --content "$content" --data-dir "$data" \
        --frame-digests "$work/digests" "$@" >"$work/log" 2>&1 || { fail "exit $? for $*"; cat "$work/log"; }
    tail -n 1 "$work/digests"
}

english=$(LC_ALL=C shot "$work/en")
korean=$(LC_ALL=C shot "$work/ko" --language KO)
[ "$english" != "$korean" ] || fail "Korean looks like English: $korean"
[ "$(LC_ALL=C shot "$work/ko-lower" --language ko)" = "$korean" ] || fail "ko is not KO"
# Over the device's language, and not kept for the next start.
[ "$(LC_ALL=fr_FR.UTF-8 shot "$work/fr-device" --language EN)" = "$english" ] || fail "the device's French won"
[ "$(LC_ALL=C shot "$work/ko")" = "$english" ] || fail "the language was stored"

for bad in XX de "" ; do
    "$game" --headless --frames 1 --content "$content" --data-dir "$work/bad" --language "$bad" >"$work/log" 2>&1
    status=$?
    [ "$status" -eq 64 ] || fail "--language '$bad' exited $status"
    grep -qF "the languages are AR, EN, FR, JA, KO, PT, SP, VI and ZH" "$work/log" || { fail "--language '$bad' did not list them"; cat "$work/log"; }
done
"$game" --headless --frames 1 --language >"$work/log" 2>&1
[ $? -eq 64 ] && grep -qF -- "--language needs a value" "$work/log" || fail "a missing value was not refused"

[ "$failed" -eq 0 ] && echo "language: ok"
exit "$failed"
