#!/usr/bin/env python3
"""Writes the art of the playground's skating level (SVG) into content/art/: the skate path
running away up the screen, Inky's roller skates, the beanbag, the balloons in three colours,
their burst, and the finish ribbon.

Same palette and helpers as make_art.py. Run it again after changing a shape:

    tools/art/skate_art.py [--out content/art]
"""
import random

from make_art import (write_art, BARK, BARK_DARK, CORAL, CREAM, GLOW, INK, LEAF, LEAF_DARK, TEAL, TEAL_DARK,
                      WARM, WHITE, APPLE, APPLE_DARK, linear, radial, svg)

GRASS = "#86b049"
GRASS_DARK = "#4f772d"
PATH = "#e9dcc9"
PATH_EDGE = "#c9b79c"
METAL = "#adb5bd"
METAL_DARK = "#6c757d"
BALLOONS = {"red": (APPLE, APPLE_DARK), "blue": ("#4cc9f0", "#277da1"), "yellow": (WARM, "#e09f3e")}


def lane():
    # The path narrows as it runs away up the screen, so the skater's way forward reads as depth.
    rng = random.Random(32)
    defs = linear("lawn", [(0, "#a7c957", 1), (1, GRASS, 1)])
    body = '<rect width="720" height="1280" fill="url(#lawn)"/>'
    for _ in range(70):
        x, y = rng.uniform(0, 720), rng.uniform(0, 1280)
        body += f'<path d="M{x:.0f} {y:.0f} l4 -14 l4 14" fill="none" stroke="{GRASS_DARK}" stroke-width="3" opacity="0.5"/>'
    body += f'<path d="M150 1280 L280 0 L440 0 L570 1280 Z" fill="{PATH_EDGE}"/>'
    body += f'<path d="M170 1280 L288 0 L432 0 L550 1280 Z" fill="{PATH}"/>'
    for i in range(10):
        y0 = 1230 - i * 130
        h = 70 - i * 4
        body += f'<rect x="354" y="{y0 - h}" width="12" height="{h}" rx="6" fill="{WHITE}" opacity="0.8"/>'
    # Bushes and lamp posts along both sides, smaller further away.
    for i, y in enumerate([1150, 880, 640, 430, 250, 100]):
        k = 1 - i * 0.12
        for x in (70, 650):
            body += f'<circle cx="{x}" cy="{y}" r="{58 * k:.0f}" fill="{LEAF_DARK}"/>'
            body += f'<circle cx="{x - 14 * k:.0f}" cy="{y - 12 * k:.0f}" r="{36 * k:.0f}" fill="{LEAF}"/>'
        lx = 150 + i * 22
        body += f'<rect x="{lx}" y="{y - 150 * k:.0f}" width="{8 * k:.0f}" height="{150 * k:.0f}" fill="{METAL_DARK}"/>'
        body += f'<circle cx="{lx + 4 * k:.0f}" cy="{y - 156 * k:.0f}" r="{14 * k:.0f}" fill="{GLOW}"/>'
    return svg(720, 1280, body, defs)


def skates():
    # A pair of roller skates seen from behind, for under Inky's feet.
    body = ""
    for x in (20, 120):
        body += f'<rect x="{x}" y="10" width="60" height="44" rx="16" fill="{CORAL}" stroke="{INK}" stroke-width="5"/>'
        body += f'<rect x="{x - 4}" y="50" width="68" height="12" rx="6" fill="{METAL_DARK}"/>'
        for wx in (x + 8, x + 52):
            body += f'<circle cx="{wx}" cy="70" r="10" fill="{TEAL}" stroke="{INK}" stroke-width="4"/>'
        body += f'<path d="M{x + 14} 24 L{x + 46} 24 M{x + 14} 36 L{x + 46} 36" stroke="{WHITE}" stroke-width="4"/>'
    return svg(200, 84, body)


def beanbag():
    defs = radial("bag", [(0, "#ffd6a5", 1), (0.7, CORAL, 1), (1, "#c8553d", 1)], cx=0.4, cy=0.35)
    body = '<path d="M14 40 Q10 10 40 10 Q70 10 66 40 Q70 72 40 70 Q10 72 14 40 Z" fill="url(#bag)" stroke="#7f3b2c" stroke-width="5"/>'
    body += f'<path d="M24 26 Q40 34 56 26 M22 52 Q40 46 58 52" fill="none" stroke="{CREAM}" stroke-width="4" stroke-dasharray="5 5"/>'
    return svg(80, 80, body, defs)


def balloon(colour):
    light, dark = BALLOONS[colour]
    defs = radial("b", [(0, WHITE, 0.9), (0.25, light, 1), (1, dark, 1)], cx=0.35, cy=0.3)
    body = f'<path d="M60 128 Q52 150 66 166 Q78 182 62 198" fill="none" stroke="{INK}" stroke-width="3"/>'
    body += f'<ellipse cx="60" cy="66" rx="50" ry="60" fill="url(#b)" stroke="{dark}" stroke-width="4"/>'
    body += f'<path d="M52 126 L68 126 L60 134 Z" fill="{dark}"/>'
    body += f'<ellipse cx="42" cy="40" rx="10" ry="16" fill="{WHITE}" opacity="0.55" transform="rotate(-25 42 40)"/>'
    return svg(120, 200, body, defs)


def burst():
    # The pop: a ring of ink splashes and paper bits flying out.
    body = ""
    for i in range(10):
        a = i * 36
        body += f'<path d="M100 100 L100 18" stroke="{WARM}" stroke-width="10" stroke-linecap="round" transform="rotate({a} 100 100)" stroke-dasharray="22 14"/>'
    for i, colour in enumerate([APPLE, TEAL, GLOW, CORAL, LEAF]):
        a = i * 72 + 18
        body += f'<rect x="94" y="24" width="14" height="22" rx="3" fill="{colour}" transform="rotate({a} 100 100)"/>'
    body += f'<circle cx="100" cy="100" r="26" fill="{WHITE}" opacity="0.9"/>'
    return svg(200, 200, body)


def finish():
    # The finish ribbon across the path between two posts, chequered.
    body = ""
    for x in (10, 370):
        body += f'<rect x="{x}" y="10" width="20" height="110" rx="6" fill="{BARK}" stroke="{BARK_DARK}" stroke-width="4"/>'
    for i in range(14):
        colour = INK if i % 2 == 0 else WHITE
        body += f'<rect x="{30 + i * 24.3:.1f}" y="24" width="24.3" height="18" fill="{colour}"/>'
        colour = WHITE if i % 2 == 0 else INK
        body += f'<rect x="{30 + i * 24.3:.1f}" y="42" width="24.3" height="18" fill="{colour}"/>'
    body += f'<rect x="30" y="24" width="340" height="36" fill="none" stroke="{INK}" stroke-width="3"/>'
    return svg(400, 130, body)


ART = {
    "skate_lane.svg": lane,
    "skate_skates.svg": skates,
    "skate_bag.svg": beanbag,
    "skate_balloon_red.svg": lambda: balloon("red"),
    "skate_balloon_blue.svg": lambda: balloon("blue"),
    "skate_balloon_yellow.svg": lambda: balloon("yellow"),
    "skate_burst.svg": burst,
    "skate_finish.svg": finish,
}

if __name__ == "__main__":
    write_art(ART, __doc__)
