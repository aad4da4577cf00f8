#!/usr/bin/env python3
"""Writes the art of the hill (chapter two's first place) into content/art/, in the palette
and with the helpers of make_art.py:

    tools/art/make_hill_art.py [--out content/art]
"""
import math
import random

from make_art import (write_art, BARK, BARK_DARK, CORAL, CREAM, DUSK, GLOW, INK, INK_SOFT, LEAF, LEAF_DARK, TEAL,
                      TEAL_DARK, WARM, WHITE, linear, radial, sky_stars, svg)

GRASS = "#7cb35a"
GRASS_DARK = "#4f8a3c"
STONE = "#8d99ae"
STONE_DARK = "#5c677d"
WATER = "#4cc9f0"


def hub_hill():
    rng = random.Random(11)
    defs = linear("hillsky", [(0, "#27305a", 1), (0.5, "#6d5a9c", 1), (0.8, "#e5989b", 1), (1, "#ffcdb2", 1)])
    defs += linear("hillgrass", [(0, GRASS, 1), (1, GRASS_DARK, 1)])
    defs += linear("hillfar", [(0, "#5e8c6a", 1), (1, "#3e6b51", 1)])
    body = '<rect width="720" height="1280" fill="url(#hillsky)"/>'
    body += sky_stars(rng, 40, 720, 20, 420)
    body += f'<circle cx="560" cy="260" r="56" fill="{GLOW}" opacity="0.85"/>'
    # Far hills, then the big hill with the windmill on its top.
    body += '<path d="M0 760 Q160 640 330 720 T720 660 V1280 H0 Z" fill="url(#hillfar)"/>'
    body += '<path d="M-40 1280 L-40 900 Q200 560 380 600 Q560 640 760 880 L760 1280 Z" fill="url(#hillgrass)"/>'
    # The windmill: a stone tower, a cap and four sails.
    body += f'<path d="M330 620 L350 420 L410 420 L430 620 Z" fill="{CREAM}"/>'
    body += f'<path d="M340 430 L380 360 L420 430 Z" fill="{BARK}"/>'
    body += f'<rect x="368" y="560" width="26" height="60" rx="12" fill="{BARK_DARK}"/>'
    body += f'<rect x="356" y="470" width="18" height="22" rx="4" fill="{WARM}"/><rect x="388" y="500" width="18" height="22" rx="4" fill="{WARM}"/>'
    for k in range(4):
        a = 20 + 90 * k
        body += (f'<g transform="rotate({a} 380 420)"><rect x="376" y="250" width="8" height="170" fill="{BARK_DARK}"/>'
                 f'<rect x="384" y="262" width="40" height="140" fill="{CREAM}" opacity="0.9" stroke="{BARK}" stroke-width="3"/></g>')
    body += f'<circle cx="380" cy="420" r="12" fill="{BARK_DARK}"/>'
    # A winding path up the hill and a little pond.
    body += f'<path d="M300 1280 C330 1100 480 1040 420 900 C380 800 420 700 382 620" fill="none" stroke="#e9c46a" stroke-width="38" stroke-linecap="round" opacity="0.8"/>'
    body += f'<ellipse cx="150" cy="1010" rx="110" ry="34" fill="{WATER}" opacity="0.75"/>'
    body += f'<ellipse cx="130" cy="1002" rx="50" ry="8" fill="{WHITE}" opacity="0.4"/>'
    # Flowers dotted on the grass.
    for _ in range(40):
        x, y = rng.uniform(20, 700), rng.uniform(820, 1260)
        colour = rng.choice([WARM, CORAL, WHITE, "#f4acb7"])
        body += f'<circle cx="{x:.0f}" cy="{y:.0f}" r="{rng.uniform(4, 8):.1f}" fill="{colour}" opacity="0.9"/>'
    return svg(720, 1280, body, defs)


def lp_board():
    defs = linear("paper", [(0, "#fff8e7", 1), (1, "#f1e3c6", 1)])
    body = f'<rect x="8" y="14" width="544" height="544" rx="34" fill="{INK}" opacity="0.35"/>'
    body += f'<rect x="4" y="4" width="544" height="544" rx="34" fill="url(#paper)" stroke="{BARK}" stroke-width="8"/>'
    rng = random.Random(5)
    for _ in range(30):  # paper fibres
        x, y = rng.uniform(40, 510), rng.uniform(40, 510)
        a = rng.uniform(0, 180)
        body += f'<path d="M{x:.0f} {y:.0f} l{14 * math.cos(math.radians(a)):.1f} {14 * math.sin(math.radians(a)):.1f}" stroke="#d9c7a0" stroke-width="2" opacity="0.6"/>'
    return svg(552, 562, body, defs)


def lp_dot():
    return svg(40, 40, f'<circle cx="20" cy="20" r="12" fill="{INK_SOFT}" opacity="0.55"/><circle cx="20" cy="20" r="5" fill="{CREAM}"/>')


def lp_guide():
    # A dashed pencil line, one grid step long (200 wide) and drawn left to right.
    dashes = "".join(f'<rect x="{20 + 32 * k}" y="14" width="18" height="12" rx="6" fill="{STONE_DARK}"/>' for k in range(5))
    return svg(200, 40, f'<g opacity="0.5">{dashes}</g>')


def lp_ink():
    defs = linear("inkline", [(0, INK_SOFT, 1), (1, INK, 1)], x2=1, y2=0)
    body = '<path d="M10 20 Q60 8 100 18 T190 20" stroke="url(#inkline)" stroke-width="22" fill="none" stroke-linecap="round"/>'
    body += f'<path d="M30 15 Q80 9 120 14" stroke="{WHITE}" stroke-width="4" fill="none" opacity="0.35" stroke-linecap="round"/>'
    return svg(200, 40, body, defs)


def lp_smudge():
    body = f'<path d="M12 22 Q50 4 96 24 T188 18" stroke="{CORAL}" stroke-width="24" fill="none" stroke-linecap="round" opacity="0.9"/>'
    body += f'<circle cx="70" cy="32" r="7" fill="{CORAL}"/><circle cx="146" cy="8" r="5" fill="{CORAL}"/>'
    return svg(200, 40, body)


def lp_arrow():
    # Points up; the scene turns a copy for each of the eight directions.
    return svg(80, 100, f'<path d="M40 6 L74 50 L52 50 L52 94 L28 94 L28 50 L6 50 Z" fill="{WARM}" stroke="{BARK}" stroke-width="5" stroke-linejoin="round"/>')


def bristle():
    # A hedgehog whose spines are paint brushes: the painter of the hill.
    defs = radial("bristlebody", [(0, "#c08457", 1), (1, "#7f5539", 1)], cx=0.45, cy=0.4, r=0.7)
    body = f'<ellipse cx="120" cy="236" rx="80" ry="10" fill="{INK}" opacity="0.25"/>'
    for k in range(9):
        a = math.radians(200 + k * 17.5)
        x1, y1 = 120 + 70 * math.cos(a), 150 + 70 * math.sin(a)
        x2, y2 = 120 + 112 * math.cos(a), 150 + 112 * math.sin(a)
        tip = [TEAL, WARM, CORAL][k % 3]
        body += f'<path d="M{x1:.0f} {y1:.0f} L{x2:.0f} {y2:.0f}" stroke="{BARK_DARK}" stroke-width="12" stroke-linecap="round"/>'
        body += f'<circle cx="{x2:.0f}" cy="{y2:.0f}" r="10" fill="{tip}"/>'
    body += '<ellipse cx="120" cy="160" rx="86" ry="72" fill="url(#bristlebody)"/>'
    body += f'<ellipse cx="120" cy="178" rx="58" ry="50" fill="{CREAM}"/>'
    for ex in (96, 144):
        body += f'<ellipse cx="{ex}" cy="160" rx="13" ry="16" fill="{WHITE}"/><circle cx="{ex + 3}" cy="163" r="8" fill="{INK}"/><circle cx="{ex + 6}" cy="159" r="3" fill="{WHITE}"/>'
    body += f'<ellipse cx="120" cy="188" rx="11" ry="8" fill="{INK}"/>'
    body += f'<path d="M104 202 Q120 214 136 202" fill="none" stroke="{INK}" stroke-width="4" stroke-linecap="round"/>'
    body += f'<ellipse cx="80" cy="196" rx="11" ry="6" fill="{CORAL}" opacity="0.6"/><ellipse cx="160" cy="196" rx="11" ry="6" fill="{CORAL}" opacity="0.6"/>'
    body += f'<ellipse cx="88" cy="228" rx="20" ry="10" fill="{BARK_DARK}"/><ellipse cx="152" cy="228" rx="20" ry="10" fill="{BARK_DARK}"/>'
    return svg(240, 250, body, defs)


def pipe_tile(inner):
    defs = linear("pipemetal", [(0, "#b8c4d6", 1), (0.5, "#e8eef6", 1), (1, "#8d99ae", 1)], x2=1, y2=0)
    body = f'<rect x="4" y="4" width="192" height="192" rx="22" fill="{INK_SOFT}" stroke="{DUSK}" stroke-width="6"/>'
    return svg(200, 200, body + inner, defs)


def pipe_straight():
    # Runs up and down when unturned.
    inner = '<rect x="74" y="0" width="52" height="200" fill="url(#pipemetal)"/>'
    inner += f'<rect x="66" y="6" width="68" height="18" rx="6" fill="{STONE_DARK}"/><rect x="66" y="176" width="68" height="18" rx="6" fill="{STONE_DARK}"/>'
    return pipe_tile(inner)


def pipe_corner():
    # Joins the top and the right edge when unturned.
    inner = '<path d="M74 0 L74 70 Q74 126 130 126 L200 126 L200 74 L136 74 Q126 74 126 64 L126 0 Z" fill="url(#pipemetal)"/>'
    inner += f'<rect x="66" y="6" width="68" height="18" rx="6" fill="{STONE_DARK}"/><rect x="176" y="66" width="18" height="68" rx="6" fill="{STONE_DARK}"/>'
    return pipe_tile(inner)


def pipe_tap():
    # The rain barrel the water comes from.
    body = f'<rect x="30" y="30" width="140" height="150" rx="26" fill="{BARK}" stroke="{BARK_DARK}" stroke-width="8"/>'
    body += f'<rect x="30" y="70" width="140" height="12" fill="{BARK_DARK}"/><rect x="30" y="130" width="140" height="12" fill="{BARK_DARK}"/>'
    body += f'<ellipse cx="100" cy="34" rx="66" ry="14" fill="{WATER}" stroke="{BARK_DARK}" stroke-width="6"/>'
    body += f'<rect x="80" y="170" width="40" height="30" fill="{STONE}"/>'
    return svg(200, 200, body)


def flower(bloom):
    body = f'<path d="M60 200 L140 200 L150 140 L50 140 Z" fill="{CORAL}" stroke="{BARK_DARK}" stroke-width="6"/>'
    if bloom:
        body += f'<path d="M100 140 Q96 90 100 60" stroke="{LEAF_DARK}" stroke-width="8" fill="none"/>'
        body += f'<ellipse cx="78" cy="104" rx="22" ry="10" fill="{LEAF}" transform="rotate(-30 78 104)"/>'
        for k in range(6):
            a = math.radians(k * 60)
            body += f'<circle cx="{100 + 26 * math.cos(a):.0f}" cy="{52 + 26 * math.sin(a):.0f}" r="18" fill="#f4acb7"/>'
        body += f'<circle cx="100" cy="52" r="16" fill="{WARM}"/>'
    else:
        body += f'<path d="M100 140 Q92 110 72 100" stroke="{BARK}" stroke-width="8" fill="none"/>'
        body += f'<ellipse cx="68" cy="102" rx="14" ry="8" fill="{BARK}" transform="rotate(30 68 102)"/>'
    return svg(200, 200, body)


def pose_bubble(pose):
    # A soap bubble holding a little strongman in one of three poses.
    defs = radial("bubbleglass", [(0, WHITE, 0.15), (0.8, "#a0e7ff", 0.35), (1, "#4cc9f0", 0.8)], cx=0.5, cy=0.5, r=0.5)
    ring = [TEAL, CORAL, WARM][pose - 1]
    body = f'<circle cx="100" cy="100" r="92" fill="url(#bubbleglass)" stroke="{ring}" stroke-width="8"/>'
    body += f'<ellipse cx="66" cy="56" rx="22" ry="12" fill="{WHITE}" opacity="0.7" transform="rotate(-35 66 56)"/>'
    stroke = f'stroke="{INK}" stroke-width="12" stroke-linecap="round" stroke-linejoin="round" fill="none"'
    body += f'<circle cx="100" cy="62" r="16" fill="{INK}"/>'
    body += f'<path d="M100 80 L100 128 M100 128 L80 160 M100 128 L120 160" {stroke}/>'
    arms = {1: "M72 44 L84 84 L116 84 L128 44",          # both arms up
            2: "M64 78 Q70 100 84 90 L116 90 Q130 100 136 78",  # a double flex
            3: "M70 60 L86 88 L116 92 L140 116"}[pose]    # one arm up, one down
    body += f'<path d="{arms}" {stroke}/>'
    return svg(200, 200, body, defs)


def heart(full):
    path = "M50 86 C20 64 6 46 10 30 C14 14 34 8 50 24 C66 8 86 14 90 30 C94 46 80 64 50 86 Z"
    if full:
        return svg(100, 96, f'<path d="{path}" fill="{CORAL}" stroke="{BARK_DARK}" stroke-width="5"/>'
                            f'<ellipse cx="32" cy="32" rx="9" ry="6" fill="{WHITE}" opacity="0.6"/>')
    return svg(100, 96, f'<path d="{path}" fill="none" stroke="{STONE}" stroke-width="5" stroke-dasharray="8 6"/>')


def pose_pad():
    # The rail's button: a round pad with a ring the bubbles pass through.
    body = f'<circle cx="100" cy="104" r="88" fill="{INK}" opacity="0.35"/>'
    body += f'<circle cx="100" cy="96" r="88" fill="{WARM}" stroke="{BARK}" stroke-width="8"/>'
    body += f'<circle cx="100" cy="96" r="60" fill="none" stroke="{BARK}" stroke-width="6" stroke-dasharray="14 10"/>'
    return svg(200, 200, body)


ART = {
    "pose_bubble_1.svg": lambda: pose_bubble(1),
    "pose_bubble_2.svg": lambda: pose_bubble(2),
    "pose_bubble_3.svg": lambda: pose_bubble(3),
    "heart.svg": lambda: heart(True),
    "heart_empty.svg": lambda: heart(False),
    "pose_pad.svg": pose_pad,
    "hub_hill.svg": hub_hill,
    "lp_board.svg": lp_board,
    "lp_dot.svg": lp_dot,
    "lp_guide.svg": lp_guide,
    "lp_ink.svg": lp_ink,
    "lp_smudge.svg": lp_smudge,
    "lp_arrow.svg": lp_arrow,
    "bristle.svg": bristle,
    "pipe_straight.svg": pipe_straight,
    "pipe_corner.svg": pipe_corner,
    "pipe_barrel.svg": pipe_tap,
    "flower_dry.svg": lambda: flower(False),
    "flower_bloom.svg": lambda: flower(True),
}


if __name__ == "__main__":
    write_art(ART, __doc__)
