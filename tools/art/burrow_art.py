#!/usr/bin/env python3
"""Writes the art of the burrow (the dig escape of Over the Hill) into content/art/.

Same palette and helpers as make_art.py; tiles (dirt, turf) repeat without a seam, since every
block of ground shows one whole tile. Run it again after changing a shape:

    tools/art/burrow_art.py [--out content/art]
"""
import random

from make_art import write_art, BARK, BARK_DARK, CREAM, DUSK, GLOW, INK, LEAF, LEAF_DARK, WARM, WHITE, linear, radial, sky_stars, svg

SOIL = "#8d5b3a"
SOIL_DARK = "#5e3b25"
SOIL_DEEP = "#3a2417"
MOLE = "#6d6875"
MOLE_DARK = "#4a4453"
NOSE = "#f4978e"


def mole(eyes="open", ghost=False):
    fill, dark = (("#e8e6f0", "#b8b4c8") if ghost else (MOLE, MOLE_DARK))
    op = ' opacity="0.85"' if ghost else ""
    body = f'<g{op}>'
    body += f'<ellipse cx="100" cy="188" rx="62" ry="9" fill="{INK}" opacity="0.25"/>' if not ghost else ""
    # feet, body, belly, paws
    body += f'<ellipse cx="70" cy="176" rx="22" ry="12" fill="{dark}"/><ellipse cx="130" cy="176" rx="22" ry="12" fill="{dark}"/>'
    body += f'<ellipse cx="100" cy="112" rx="76" ry="70" fill="{fill}"/>'
    body += f'<ellipse cx="100" cy="132" rx="46" ry="40" fill="{CREAM}" opacity="0.55"/>'
    body += f'<ellipse cx="38" cy="132" rx="18" ry="14" fill="{NOSE}"/><ellipse cx="162" cy="132" rx="18" ry="14" fill="{NOSE}"/>'
    # snout facing right (+x)
    body += f'<ellipse cx="160" cy="98" rx="30" ry="20" fill="{fill}"/><circle cx="186" cy="94" r="11" fill="{NOSE}"/>'
    for y in (88, 100):
        body += f'<path d="M168 {y} L196 {y - 6}" stroke="{INK}" stroke-width="2" opacity="0.5"/>'
    if eyes == "open":
        body += f'<circle cx="128" cy="80" r="9" fill="{INK}"/><circle cx="131" cy="77" r="3" fill="{WHITE}"/>'
    elif eyes == "shut":
        body += f'<path d="M118 82 Q128 90 138 82" stroke="{INK}" stroke-width="5" fill="none" stroke-linecap="round"/>'
    elif eyes == "happy":
        body += f'<path d="M118 84 Q128 72 138 84" stroke="{INK}" stroke-width="5" fill="none" stroke-linecap="round"/>'
        body += f'<path d="M140 116 Q152 126 164 116" stroke="{INK}" stroke-width="4" fill="none" stroke-linecap="round"/>'
    elif eyes == "cross":
        body += f'<path d="M120 72 L136 88 M136 72 L120 88" stroke="{INK}" stroke-width="5" stroke-linecap="round"/>'
    body += '</g>'
    if ghost:
        body += f'<path d="M70 30 Q100 0 130 30" stroke="{GLOW}" stroke-width="6" fill="none" opacity="0.8"/>'
    return svg(200, 200, body)


def dirt_tile():
    rng = random.Random(11)
    body = f'<rect width="256" height="256" fill="{SOIL}"/>'
    for _ in range(26):
        x, y = rng.uniform(20, 236), rng.uniform(20, 236)
        r = rng.uniform(4, 11)
        body += f'<ellipse cx="{x:.0f}" cy="{y:.0f}" rx="{r:.0f}" ry="{r * 0.7:.0f}" fill="{SOIL_DARK}" opacity="0.7"/>'
    for _ in range(10):
        x, y = rng.uniform(16, 240), rng.uniform(16, 240)
        body += f'<circle cx="{x:.0f}" cy="{y:.0f}" r="{rng.uniform(2, 5):.0f}" fill="#c08a5b" opacity="0.8"/>'
    for _ in range(4):  # little roots
        x, y = rng.uniform(30, 200), rng.uniform(30, 200)
        body += (f'<path d="M{x:.0f} {y:.0f} q12 10 4 24 q-6 12 6 20" stroke="{BARK_DARK}" stroke-width="3" '
                 f'fill="none" opacity="0.6"/>')
    return svg(256, 256, body)


def turf_tile():
    body = f'<rect width="256" height="64" fill="{LEAF}"/><rect y="40" width="256" height="24" fill="{LEAF_DARK}"/>'
    for x in range(0, 256, 16):
        body += f'<path d="M{x} 8 L{x + 6} 0 L{x + 12} 8 Z" fill="#8fd16a"/>'
    return svg(256, 64, body)


def burrow_door():
    defs = radial("doorglow", [(0, GLOW, 1), (0.6, WARM, 0.9), (1, WARM, 0)], r=0.5)
    body = '<ellipse cx="120" cy="120" rx="118" ry="110" fill="url(#doorglow)" opacity="0.6"/>'
    body += f'<path d="M40 210 V110 A80 80 0 0 1 200 110 V210 Z" fill="{BARK}" stroke="{BARK_DARK}" stroke-width="10"/>'
    for x in (80, 120, 160):
        body += f'<rect x="{x - 3}" y="60" width="6" height="150" fill="{BARK_DARK}" opacity="0.6"/>'
    body += f'<circle cx="168" cy="150" r="9" fill="{WARM}"/>'
    body += f'<rect x="86" y="92" width="68" height="40" rx="20" fill="{GLOW}" stroke="{BARK_DARK}" stroke-width="6"/>'
    return svg(240, 220, body, defs)


def thorns():
    body = ""
    rng = random.Random(5)
    for k in range(9):
        x = 14 + k * 26 + rng.uniform(-4, 4)
        h = rng.uniform(50, 80)
        body += f'<path d="M{x - 12:.0f} 100 L{x:.0f} {100 - h:.0f} L{x + 12:.0f} 100 Z" fill="#6a040f" stroke="#370617" stroke-width="4"/>'
    body += f'<path d="M0 96 Q60 70 120 96 T240 96 V110 H0 Z" fill="#370617"/>'
    return svg(240, 110, body)


def boulder():
    defs = radial("rock", [(0, "#adb5bd", 1), (1, "#495057", 1)], cx=0.4, cy=0.35, r=0.7)
    body = '<path d="M20 120 Q10 50 70 24 Q130 0 170 40 Q205 80 180 130 Q150 170 90 166 Q30 160 20 120 Z" fill="url(#rock)" stroke="#343a40" stroke-width="8"/>'
    body += '<path d="M60 60 Q80 50 96 62" stroke="#dee2e6" stroke-width="6" fill="none" opacity="0.6"/>'
    return svg(200, 180, body, defs)


def dust_puff():
    body = ""
    for cx, cy, r, op in [(60, 70, 34, 0.8), (100, 56, 30, 0.7), (84, 96, 26, 0.75), (40, 100, 20, 0.6), (118, 92, 18, 0.6)]:
        body += f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="#d4a373" opacity="{op}"/>'
    for cx, cy in [(20, 40), (140, 36), (150, 120), (14, 130)]:
        body += f'<circle cx="{cx}" cy="{cy}" r="6" fill="{SOIL_DARK}"/>'
    return svg(160, 150, body)


def burrow_back():
    defs = linear("sky", [(0, INK, 1), (0.5, DUSK, 1), (1, "#b5838d", 1)])
    defs += linear("deep", [(0, SOIL_DEEP, 1), (1, "#1f130c", 1)])
    # The sky reaches just below the top of the ground (world y 1.4 in the level's frame).
    body = '<rect width="720" height="500" fill="url(#sky)"/>'
    body += sky_stars(random.Random(9), 30, 720, 10, 300)
    body += f'<circle cx="600" cy="110" r="44" fill="{GLOW}" opacity="0.85"/>'
    body += '<rect y="480" width="720" height="800" fill="url(#deep)"/>'
    # old tunnels and stones in the dark soil behind the ground that can be dug
    rng = random.Random(4)
    for _ in range(18):
        body += (f'<ellipse cx="{rng.uniform(0, 720):.0f}" cy="{rng.uniform(460, 1260):.0f}" rx="{rng.uniform(10, 26):.0f}" '
                 f'ry="{rng.uniform(6, 14):.0f}" fill="#2a1a10"/>')
    return svg(720, 1280, body, defs)


def hub_burrow():
    defs = linear("sky", [(0, INK, 1), (0.4, DUSK, 1), (0.8, "#e5989b", 1), (1, "#ffb4a2", 1)])
    body = '<rect width="720" height="1280" fill="url(#sky)"/>'
    body += sky_stars(random.Random(21), 50, 720, 20, 500)
    body += '<path d="M-40 900 Q360 560 760 900 V1280 H-40 Z" fill="#52b788"/>'
    body += '<path d="M-40 980 Q300 760 760 1000 V1280 H-40 Z" fill="#40916c"/>'
    # the burrow's round doors in the hillside, and molehills
    for x, y in [(200, 930), (470, 960)]:
        body += f'<path d="M{x - 46} {y} A46 46 0 0 1 {x + 46} {y} Z" fill="{BARK}" stroke="{BARK_DARK}" stroke-width="8"/>'
        body += f'<circle cx="{x + 26}" cy="{y - 14}" r="6" fill="{WARM}"/>'
    for x, y in [(90, 1090), (360, 1060), (610, 1110), (520, 1200)]:
        body += f'<path d="M{x - 50} {y} Q{x} {y - 60} {x + 50} {y} Z" fill="{SOIL}"/>'
    body += '<rect y="1180" width="720" height="100" fill="#2d6a4f"/>'
    return svg(720, 1280, body, defs)


ART = {
    "mole.svg": lambda: mole("open"),
    "mole_sleep.svg": lambda: mole("shut"),
    "mole_happy.svg": lambda: mole("happy"),
    "mole_hurt.svg": lambda: mole("cross"),
    "mole_ghost.svg": lambda: mole("shut", ghost=True),
    "dirt_tile.svg": dirt_tile,
    "turf_tile.svg": turf_tile,
    "burrow_door.svg": burrow_door,
    "burrow_thorns.svg": thorns,
    "boulder.svg": boulder,
    "dust_puff.svg": dust_puff,
    "burrow_back.svg": burrow_back,
    "hub_burrow.svg": hub_burrow,
}


if __name__ == "__main__":
    write_art(ART, __doc__)
