#!/usr/bin/env bash
# Two headless runs of the same story give the same frames, chance included: every frame's
# digest matches. Another seed must change some frame, or the comparison saw no chance at all.
set -uo pipefail
game=$1
content=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() {  # run <name> <extra flags...>: digests in $work/<name>.txt
    local name=$1; shift
    "$game" --headless --autoplay --content "$content" --data-dir "$work/$name-data" \
        --frame-digests "$work/$name.txt" "$@" >"$work/$name.log" 2>&1 ||
        { echo "FAIL: run $name exited $?"; tail -20 "$work/$name.log"; exit 1; }
}

run first
run second
[ -s "$work/first.txt" ] || { echo "FAIL: no frame digests written"; exit 1; }
if ! cmp "$work/first.txt" "$work/second.txt"; then
    echo "FAIL: two headless runs drew different frames"
    diff "$work/first.txt" "$work/second.txt" | head -5
    exit 1
fi
for seed in 2 3 4 5 6 7 8 9; do
    run "seed-$seed" --seed "$seed"
    if ! cmp -s "$work/first.txt" "$work/seed-$seed.txt"; then
        echo "repeatable: $(wc -l <"$work/first.txt") frames the same twice; --seed $seed changes $(cmp "$work/first.txt" "$work/seed-$seed.txt" | sed 's/.*line //')"
        exit 0
    fi
done
echo "FAIL: no other seed changed a frame, so these runs show nothing drawn by chance"
exit 1
