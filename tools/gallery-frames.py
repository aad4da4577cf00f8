#!/usr/bin/env python3
# Replaces the moments named in a gallery line's arguments by frame numbers, from the log of an
# autoplayed run (the bot says each move with its frame):
#   @C,H,L,STAGE[+N|-N]  the frame of the bot's first move once level (C, H, L) is in STAGE
#                        (intro, minigame, win, postWin), moved by N frames
#   @end[-N]             the run's last frame, moved back by N
import re, sys
log, args = sys.argv[1], sys.argv[2:]
lines = open(log, encoding="utf-8", errors="replace").read().split("\n")
stage_at = {}
last = None
for i, line in enumerate(lines):
    m = re.match(r'Level \((\d+), (\d+), (\d+)\) ".*": stage (\w+)', line)
    if m:
        key = ",".join(m.groups())
        for later in lines[i + 1:]:
            f = re.search(r"\(frame (\d+)\)$", later)
            if f:
                stage_at.setdefault(key, int(f.group(1)))
                break
    r = re.match(r"Ran (\d+) frames", line)
    if r:
        last = int(r.group(1))
out = []
for a in args:
    m = re.fullmatch(r"@(\d+,\d+,\d+,\w+|end)([+-]\d+)?", a)
    if not m:
        out.append(a)
        continue
    base = last if m.group(1) == "end" else stage_at.get(m.group(1))
    if base is None:
        sys.exit("gallery: the run never reached " + a)
    out.append(str(base + int(m.group(2) or 0)))
print(" ".join(out))
