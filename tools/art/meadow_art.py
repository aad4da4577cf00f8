#!/usr/bin/env python3
"""Writes the meadow's vector art (SVG) into content/art/: the HUB over the hill, the sling,
its pebble and target, the hedgehog, the ladybug, the drawn-platform and route pieces.

Same palette and helpers as make_art.py. Run it again after changing a shape:

    tools/art/meadow_art.py [--out content/art]
"""
import random

from make_art import (write_art, BARK, BARK_DARK, CORAL, CREAM, GLOW, INK, LEAF, LEAF_DARK, WARM, WHITE, APPLE,
                      APPLE_DARK, cloud_shape, linear, radial, svg)

GRASS = "#86b049"
GRASS_DARK = "#4f772d"
STONE = "#9aa5b1"
STONE_DARK = "#616e7c"
SPINE = "#8d6e63"
SPINE_DARK = "#5d4037"
FACE = "#f3d5b5"


def hub_meadow():
    rng = random.Random(12)
    defs = linear("sky", [(0, "#9bd1f0", 1), (0.55, "#d8eef7", 1), (1, "#fff1dc", 1)])
    defs += radial("sun", [(0, GLOW, 1), (0.5, WARM, 0.9), (1, WARM, 0)])
    body = '<rect width="720" height="1280" fill="url(#sky)"/>'
    body += '<circle cx="170" cy="260" r="150" fill="url(#sun)"/>'
    for cx, cy, k in [(520, 210, 0.9), (300, 380, 0.6)]:
        body += cloud_shape(cx, cy, k, WHITE, 0.85)
    body += '<path d="M0 760 Q180 560 380 700 T720 620 V1280 H0 Z" fill="#a7c957"/>'
    body += f'<path d="M0 860 Q300 700 560 820 T720 800 V1280 H0 Z" fill="{GRASS}"/>'
    body += f'<path d="M300 1280 C340 1100 420 960 560 820" fill="none" stroke="{CREAM}" stroke-width="46" stroke-linecap="round" opacity="0.8"/>'
    body += f'<rect y="1000" width="720" height="280" fill="{GRASS_DARK}" opacity="0.35"/>'
    for _ in range(60):
        x, y = rng.uniform(0, 720), rng.uniform(880, 1270)
        colour = rng.choice([WHITE, WARM, CORAL, "#cdb4db"])
        body += f'<circle cx="{x:.0f}" cy="{y:.0f}" r="{rng.uniform(5, 9):.1f}" fill="{colour}"/>'
        body += f'<circle cx="{x:.0f}" cy="{y:.0f}" r="2.5" fill="{WARM}"/>'
    return svg(720, 1280, body, defs)


def slingshot():
    body = f'<path d="M110 300 L110 170 L50 60 M110 170 L170 60" fill="none" stroke="{BARK_DARK}" stroke-width="34" stroke-linecap="round" stroke-linejoin="round"/>'
    body += f'<path d="M110 300 L110 170 L50 60 M110 170 L170 60" fill="none" stroke="{BARK}" stroke-width="22" stroke-linecap="round" stroke-linejoin="round"/>'
    body += f'<rect x="88" y="200" width="44" height="26" rx="8" fill="{CORAL}"/>'
    return svg(220, 320, body)


def pouch():
    body = f'<ellipse cx="50" cy="40" rx="44" ry="30" fill="{BARK_DARK}"/><ellipse cx="50" cy="36" rx="34" ry="20" fill="{BARK}"/>'
    return svg(100, 80, body)


def pebble():
    defs = radial("rock", [(0, "#c3cbd3", 1), (1, STONE_DARK, 1)], cx=0.35, cy=0.3, r=0.8)
    body = '<path d="M20 60 C10 30 40 8 70 14 C100 20 112 50 98 76 C84 100 34 98 20 60 Z" fill="url(#rock)"/>'
    body += f'<ellipse cx="48" cy="34" rx="12" ry="6" fill="{WHITE}" opacity="0.45"/>'
    return svg(120, 100, body, defs)


def preview_dot():
    return svg(40, 40, f'<circle cx="20" cy="20" r="16" fill="{WHITE}" stroke="{INK}" stroke-width="5"/>')


def target():
    body = f'<rect x="88" y="170" width="24" height="130" rx="6" fill="{BARK}"/>'
    for r, c in [(90, APPLE_DARK), (74, WHITE), (56, APPLE), (38, WHITE), (20, APPLE)]:
        body += f'<circle cx="100" cy="100" r="{r}" fill="{c}"/>'
    return svg(200, 300, body)


def hedgehog():
    body = f'<ellipse cx="130" cy="196" rx="95" ry="10" fill="{INK}" opacity="0.2"/>'
    spikes = " ".join(f"{60 + i * 16},{112 - (i % 2) * 6} {68 + i * 16},{40 + (i % 3) * 8}" for i in range(10))
    body += f'<polygon points="40,170 {spikes} 214,150 220,180" fill="{SPINE_DARK}"/>'
    body += f'<ellipse cx="128" cy="140" rx="92" ry="58" fill="{SPINE}"/>'
    body += f'<path d="M170 120 C210 110 244 140 240 160 C236 180 200 188 170 182 Z" fill="{FACE}"/>'
    body += f'<circle cx="242" cy="158" r="9" fill="{INK}"/>'
    body += f'<circle cx="206" cy="140" r="8" fill="{INK}"/><circle cx="209" cy="137" r="3" fill="{WHITE}"/>'
    body += f'<ellipse cx="198" cy="166" rx="10" ry="6" fill="{CORAL}" opacity="0.7"/>'
    for fx in (90, 170):
        body += f'<ellipse cx="{fx}" cy="192" rx="16" ry="9" fill="{SPINE_DARK}"/>'
    return svg(260, 210, body)


def ladybug():
    body = f'<circle cx="100" cy="40" r="30" fill="{INK}"/>'
    body += f'<circle cx="88" cy="32" r="7" fill="{WHITE}"/><circle cx="112" cy="32" r="7" fill="{WHITE}"/>'
    body += f'<ellipse cx="100" cy="120" rx="72" ry="80" fill="{APPLE}"/>'
    body += f'<line x1="100" y1="44" x2="100" y2="200" stroke="{INK}" stroke-width="6"/>'
    for x, y, r in [(70, 95, 14), (130, 95, 14), (66, 145, 12), (134, 145, 12), (100, 175, 9)]:
        body += f'<circle cx="{x}" cy="{y}" r="{r}" fill="{INK}"/>'
    return svg(200, 210, body)


def flower_goal():
    body = f'<rect x="56" y="100" width="10" height="90" fill="{LEAF_DARK}"/>'
    body += f'<ellipse cx="84" cy="150" rx="22" ry="9" fill="{LEAF}" transform="rotate(-30 84 150)"/>'
    for i in range(8):
        body += f'<ellipse cx="61" cy="40" rx="14" ry="30" fill="{WARM}" transform="rotate({i * 45} 61 70)"/>'
    body += f'<circle cx="61" cy="70" r="20" fill="{BARK}"/>'
    return svg(122, 190, body)


def thorns():
    rng = random.Random(3)
    body = f'<ellipse cx="100" cy="70" rx="90" ry="55" fill="{LEAF_DARK}"/>'
    for _ in range(26):
        x, y = rng.uniform(25, 175), rng.uniform(30, 110)
        body += f'<path d="M{x:.0f} {y:.0f} l8 -16 l8 16 Z" fill="{CREAM}"/>'
    body += f'<circle cx="60" cy="60" r="7" fill="{APPLE}"/><circle cx="138" cy="84" r="7" fill="{APPLE}"/>'
    return svg(200, 130, body)


def ledge():
    body = f'<rect y="18" width="400" height="82" fill="{BARK}"/>'
    body += f'<rect width="400" height="28" rx="10" fill="{GRASS}"/>'
    for x in range(10, 400, 34):
        body += f'<path d="M{x} 26 l8 -18 l8 18 Z" fill="{GRASS_DARK}"/>'
    return svg(400, 100, body)


def burrow():
    body = f'<path d="M10 150 C10 40 190 40 190 150 Z" fill="{BARK_DARK}"/>'
    body += f'<path d="M40 150 C40 80 160 80 160 150 Z" fill="{INK}"/>'
    body += f'<rect x="120" y="20" width="8" height="60" fill="{BARK}"/><path d="M128 22 l44 14 l-44 14 Z" fill="{CORAL}"/>'
    return svg(200, 150, body)


def pencil_icon():
    body = f'<path d="M14 86 L24 56 L70 10 L90 30 L44 76 Z" fill="{WARM}" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>'
    body += f'<path d="M14 86 L24 56 L44 76 Z" fill="{CREAM}" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>'
    return svg(100, 100, body)


def draw_area():
    return svg(100, 100, f'<rect x="3" y="3" width="94" height="94" rx="8" fill="{WHITE}" fill-opacity="0.18" '
                         f'stroke="{WHITE}" stroke-width="3" stroke-dasharray="8 6"/>')


def mushroom():
    body = f'<rect x="80" y="90" width="40" height="70" rx="14" fill="{CREAM}"/>'
    body += f'<path d="M10 100 C10 30 190 30 190 100 Z" fill="{APPLE}"/>'
    for x, y, r in [(60, 62, 12), (110, 50, 10), (150, 75, 11)]:
        body += f'<circle cx="{x}" cy="{y}" r="{r}" fill="{WHITE}"/>'
    return svg(200, 160, body)


def chute():
    body = f'<path d="M0 40 L150 40 L150 90 L0 90 Z" fill="{BARK}"/><path d="M0 40 L150 40" stroke="{BARK_DARK}" stroke-width="8"/>'
    body += f'<path d="M0 90 L150 90" stroke="{BARK_DARK}" stroke-width="8"/><circle cx="40" cy="20" r="16" fill="{CORAL}" stroke="{INK}" stroke-width="4"/>'
    return svg(150, 100, body)


def acorn():
    body = f'<ellipse cx="50" cy="62" rx="30" ry="34" fill="{BARK}"/>'
    body += f'<path d="M14 48 C14 20 86 20 86 48 Z" fill="{BARK_DARK}"/><rect x="46" y="8" width="8" height="18" rx="3" fill="{BARK_DARK}"/>'
    body += f'<ellipse cx="40" cy="60" rx="7" ry="12" fill="{WHITE}" opacity="0.3"/>'
    return svg(100, 100, body)


def nest():
    body = f'<path d="M10 40 C30 110 170 110 190 40 Z" fill="{BARK}"/>'
    for i in range(7):
        body += f'<path d="M{15 + i * 25} 45 q12 30 30 0" fill="none" stroke="{BARK_DARK}" stroke-width="6"/>'
    return svg(200, 100, body)


ART = {
    "mushroom.svg": mushroom,
    "chute.svg": chute,
    "acorn.svg": acorn,
    "nest.svg": nest,
    "hub_meadow.svg": hub_meadow,
    "slingshot.svg": slingshot,
    "sling_pouch.svg": pouch,
    "pebble.svg": pebble,
    "preview_dot.svg": preview_dot,
    "target.svg": target,
    "hedgehog.svg": hedgehog,
    "ladybug.svg": ladybug,
    "flower_goal.svg": flower_goal,
    "thorns.svg": thorns,
    "ledge.svg": ledge,
    "burrow.svg": burrow,
    "pencil_icon.svg": pencil_icon,
    "draw_area.svg": draw_area,
}


if __name__ == "__main__":
    write_art(ART, __doc__)
