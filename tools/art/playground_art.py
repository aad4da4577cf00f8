#!/usr/bin/env python3
"""Writes the playground's vector art (SVG) into content/art/: the HUB at the foot of the hill,
the ball, the basket on its post, the ink gauge and its pot, the slide's shelf, the sandpit and
the bee bush of the doodle dunk, and the free kick's pitch, goal, boxes, tree and kick ring.

Same palette and helpers as make_art.py. Run it again after changing a shape:

    tools/art/playground_art.py [--out content/art]
"""
import random

from make_art import (write_art, BARK, BARK_DARK, CORAL, CREAM, GLOW, INK, INK_SOFT, LEAF, LEAF_DARK, TEAL,
                      TEAL_DARK, WARM, WHITE, APPLE, APPLE_DARK, cloud_shape, linear, radial, svg)

GRASS = "#86b049"
GRASS_DARK = "#4f772d"
SAND = "#f2cc8f"
SAND_DARK = "#d4a373"
NET = "#f8f9fa"
METAL = "#adb5bd"
METAL_DARK = "#6c757d"


def hub_playground():
    rng = random.Random(13)
    defs = linear("sky", [(0, "#8ecae6", 1), (0.6, "#d6f0f7", 1), (1, "#fff4e0", 1)])
    defs += radial("sun", [(0, GLOW, 1), (0.5, WARM, 0.9), (1, WARM, 0)])
    body = '<rect width="720" height="1280" fill="url(#sky)"/>'
    body += '<circle cx="560" cy="230" r="140" fill="url(#sun)"/>'
    for cx, cy, k in [(180, 200, 0.85), (420, 360, 0.55)]:
        body += cloud_shape(cx, cy, k, WHITE, 0.85)
    # The hill Inky came over, behind, and the park's lawn in front.
    body += '<path d="M0 700 Q220 500 460 640 T720 600 V1280 H0 Z" fill="#a7c957"/>'
    body += f'<path d="M0 820 Q360 740 720 820 V1280 H0 Z" fill="{GRASS}"/>'
    # A swing frame on the left.
    body += f'<path d="M60 980 L130 640 L200 980 M330 980 L400 640 L470 980" fill="none" stroke="{CORAL}" stroke-width="16" stroke-linecap="round"/>'
    body += f'<rect x="120" y="630" width="290" height="18" rx="9" fill="{CORAL}"/>'
    for x in (200, 320):
        body += f'<path d="M{x} 648 L{x} 860 M{x + 40} 648 L{x + 40} 860" stroke="{METAL_DARK}" stroke-width="5"/>'
        body += f'<rect x="{x - 10}" y="856" width="60" height="14" rx="6" fill="{BARK}"/>'
    # A basketball post on the right.
    body += f'<rect x="590" y="620" width="18" height="380" fill="{METAL_DARK}"/>'
    body += f'<rect x="520" y="560" width="150" height="100" rx="8" fill="{WHITE}" stroke="{INK}" stroke-width="6"/>'
    body += f'<rect x="565" y="600" width="60" height="44" fill="none" stroke="{CORAL}" stroke-width="6"/>'
    body += f'<ellipse cx="595" cy="665" rx="48" ry="10" fill="none" stroke="{CORAL}" stroke-width="8"/>'
    body += f'<path d="M550 668 L568 730 L622 730 L640 668" fill="none" stroke="{NET}" stroke-width="4"/>'
    # The sandpit and a dropped ball.
    body += f'<ellipse cx="380" cy="1130" rx="230" ry="70" fill="{SAND_DARK}"/>'
    body += f'<ellipse cx="380" cy="1120" rx="215" ry="58" fill="{SAND}"/>'
    body += ball_shape(520, 1060, 34)
    for _ in range(40):
        x, y = rng.uniform(0, 720), rng.uniform(880, 1270)
        colour = rng.choice([WHITE, WARM, "#cdb4db"])
        body += f'<circle cx="{x:.0f}" cy="{y:.0f}" r="{rng.uniform(4, 7):.1f}" fill="{colour}"/>'
    return svg(720, 1280, body, defs)


def court():
    # The minigame's own backdrop: a quiet corner of the park with a fence, so the pieces read.
    defs = linear("sky", [(0, "#a8dadc", 1), (1, "#f1faee", 1)])
    body = '<rect width="720" height="1280" fill="url(#sky)"/>'
    body += cloud_shape(520, 330, 0.7, WHITE, 0.7)
    body += f'<rect y="1010" width="720" height="270" fill="{GRASS}"/>'
    body += f'<rect y="1010" width="720" height="20" fill="{GRASS_DARK}" opacity="0.5"/>'
    for x in range(20, 720, 60):
        body += f'<path d="M{x} 1010 L{x} 900 L{x + 15} 885 L{x + 30} 900 L{x + 30} 1010 Z" fill="{CREAM}" opacity="0.9"/>'
    body += f'<rect y="930" width="720" height="14" fill="{SAND_DARK}"/><rect y="975" width="720" height="14" fill="{SAND_DARK}"/>'
    return svg(720, 1280, body, defs)


def ball_shape(cx, cy, r):
    body = f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{CORAL}" stroke="{INK}" stroke-width="{r * 0.12:.1f}"/>'
    w = r * 0.09
    body += f'<path d="M{cx - r} {cy} L{cx + r} {cy} M{cx} {cy - r} L{cx} {cy + r}" stroke="{INK}" stroke-width="{w:.1f}"/>'
    body += (f'<path d="M{cx - r * 0.7} {cy - r * 0.7} Q{cx - r * 0.2} {cy} {cx - r * 0.7} {cy + r * 0.7} '
             f'M{cx + r * 0.7} {cy - r * 0.7} Q{cx + r * 0.2} {cy} {cx + r * 0.7} {cy + r * 0.7}" '
             f'fill="none" stroke="{INK}" stroke-width="{w:.1f}"/>')
    body += f'<ellipse cx="{cx - r * 0.35}" cy="{cy - r * 0.4}" rx="{r * 0.2}" ry="{r * 0.12}" fill="{WHITE}" opacity="0.45"/>'
    return body


def ball():
    return svg(100, 100, ball_shape(50, 50, 44))


def basket():
    # A hoop seen from the side with its net, open at the top: what falls in stays.
    body = f'<path d="M14 20 L34 120 L136 120 L156 20" fill="{NET}" fill-opacity="0.25" stroke="{NET}" stroke-width="5"/>'
    for x in range(34, 140, 20):
        body += f'<path d="M{x - 14} 22 L{x + 6} 118 M{x + 14} 22 L{x - 6} 118" stroke="{NET}" stroke-width="3" opacity="0.8"/>'
    body += f'<rect x="4" y="10" width="162" height="18" rx="9" fill="{CORAL}" stroke="{INK}" stroke-width="4"/>'
    return svg(170, 130, body)


def backboard():
    body = f'<rect x="38" y="60" width="24" height="240" fill="{METAL_DARK}"/>'
    body += f'<rect x="4" y="4" width="92" height="70" rx="6" fill="{WHITE}" stroke="{INK}" stroke-width="5"/>'
    body += f'<rect x="28" y="30" width="44" height="32" fill="none" stroke="{CORAL}" stroke-width="5"/>'
    return svg(100, 300, body)


def shelf():
    # The top of the slide the ball waits on.
    body = f'<rect y="10" width="300" height="40" rx="14" fill="{TEAL}"/>'
    body += f'<rect y="38" width="300" height="14" rx="6" fill="{TEAL_DARK}"/>'
    return svg(300, 60, body)


def sandpit():
    body = f'<ellipse cx="250" cy="70" rx="245" ry="64" fill="{SAND_DARK}"/>'
    body += f'<ellipse cx="250" cy="60" rx="232" ry="50" fill="{SAND}"/>'
    for x, y in [(120, 50), (300, 70), (390, 48)]:
        body += f'<circle cx="{x}" cy="{y}" r="5" fill="{SAND_DARK}"/>'
    return svg(500, 140, body)


def bee_bush():
    # A bush with a busy hive: a ball rolled into it stops with a buzz.
    rng = random.Random(8)
    body = f'<ellipse cx="100" cy="80" rx="92" ry="58" fill="{LEAF_DARK}"/>'
    body += f'<ellipse cx="86" cy="70" rx="62" ry="40" fill="{LEAF}"/>'
    body += f'<ellipse cx="118" cy="62" rx="26" ry="32" fill="{WARM}" stroke="{BARK_DARK}" stroke-width="4"/>'
    for y in (48, 62, 76):
        body += f'<path d="M96 {y} L140 {y}" stroke="{BARK_DARK}" stroke-width="3"/>'
    for _ in range(5):
        x, y = rng.uniform(20, 180), rng.uniform(10, 60)
        body += f'<ellipse cx="{x:.0f}" cy="{y:.0f}" rx="8" ry="6" fill="{WARM}" stroke="{INK}" stroke-width="2.5"/>'
        body += f'<ellipse cx="{x - 2:.0f}" cy="{y - 7:.0f}" rx="5" ry="4" fill="{WHITE}" opacity="0.8"/>'
    return svg(200, 140, body)


def ink_pot():
    body = f'<path d="M20 40 L80 40 L86 92 Q50 104 14 92 Z" fill="{INK_SOFT}" stroke="{INK}" stroke-width="5"/>'
    body += f'<rect x="30" y="24" width="40" height="20" rx="5" fill="{INK}"/>'
    body += f'<path d="M30 70 Q50 60 70 70" stroke="{TEAL}" stroke-width="6" fill="none" stroke-linecap="round"/>'
    return svg(100, 110, body)


def gauge_back():
    return svg(400, 60, f'<rect x="3" y="3" width="394" height="54" rx="27" fill="{INK}" fill-opacity="0.55" '
                        f'stroke="{CREAM}" stroke-width="5"/>')


def gauge_fill():
    defs = linear("ink", [(0, TEAL, 1), (1, "#48cae4", 1)], 0, 0, 1, 0)
    return svg(400, 60, '<rect x="10" y="10" width="380" height="40" rx="20" fill="url(#ink)"/>', defs)


def pitch():
    # The kick's backdrop: a lawn in mown stripes running away up the screen, with its lines.
    body = f'<rect width="720" height="1280" fill="{GRASS}"/>'
    for i in range(0, 1280, 160):
        body += f'<rect y="{i}" width="720" height="80" fill="{GRASS_DARK}" opacity="0.25"/>'
    body += f'<rect x="60" y="60" width="600" height="1160" fill="none" stroke="{WHITE}" stroke-width="8" opacity="0.8"/>'
    body += f'<path d="M200 300 L200 60 M520 300 L520 60 M200 300 L520 300" fill="none" stroke="{WHITE}" stroke-width="8" opacity="0.8"/>'
    body += f'<circle cx="360" cy="1000" r="8" fill="{WHITE}"/>'
    return svg(720, 1280, body)


def goal():
    body = f'<rect x="10" y="10" width="380" height="120" fill="{NET}" fill-opacity="0.25"/>'
    for x in range(30, 390, 24):
        body += f'<path d="M{x} 14 L{x} 128" stroke="{NET}" stroke-width="3" opacity="0.7"/>'
    for y in range(34, 130, 24):
        body += f'<path d="M14 {y} L386 {y}" stroke="{NET}" stroke-width="3" opacity="0.7"/>'
    body += f'<path d="M10 140 L10 10 L390 10 L390 140" fill="none" stroke="{WHITE}" stroke-width="16" stroke-linejoin="round"/>'
    body += f'<path d="M10 140 L10 10 L390 10 L390 140" fill="none" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>'
    return svg(400, 150, body)


def boxes():
    # A wall of three cardboard boxes the ball must curl round.
    body = ""
    for x in (10, 110, 210):
        body += f'<rect x="{x}" y="30" width="90" height="80" rx="6" fill="{SAND_DARK}" stroke="{BARK_DARK}" stroke-width="5"/>'
        body += f'<path d="M{x} 56 L{x + 90} 56" stroke="{BARK}" stroke-width="5"/>'
        body += f'<rect x="{x + 35}" y="30" width="20" height="26" fill="{SAND}"/>'
    return svg(310, 120, body)


def tree():
    body = f'<rect x="88" y="110" width="24" height="60" rx="6" fill="{BARK}"/>'
    body += f'<circle cx="100" cy="80" r="70" fill="{LEAF_DARK}"/><circle cx="80" cy="66" r="44" fill="{LEAF}"/>'
    for x, y in [(60, 90), (125, 60), (110, 110)]:
        body += f'<circle cx="{x}" cy="{y}" r="8" fill="{APPLE}"/>'
    return svg(200, 175, body)


def kick_ring():
    # The handle the finger pulls back to aim and kick.
    body = f'<circle cx="50" cy="50" r="40" fill="{WARM}" fill-opacity="0.35" stroke="{WARM}" stroke-width="8"/>'
    body += f'<path d="M50 22 L50 78 M22 50 L78 50" stroke="{INK}" stroke-width="5" opacity="0.6"/>'
    return svg(100, 100, body)


ART = {
    "dunk_pitch.svg": pitch,
    "dunk_goal.svg": goal,
    "dunk_boxes.svg": boxes,
    "dunk_tree.svg": tree,
    "dunk_kick_ring.svg": kick_ring,
    "hub_playground.svg": hub_playground,
    "dunk_court.svg": court,
    "dunk_ball.svg": ball,
    "dunk_basket.svg": basket,
    "dunk_backboard.svg": backboard,
    "dunk_shelf.svg": shelf,
    "dunk_sandpit.svg": sandpit,
    "dunk_bee_bush.svg": bee_bush,
    "dunk_ink_pot.svg": ink_pot,
    "dunk_gauge_back.svg": gauge_back,
    "dunk_gauge_fill.svg": gauge_fill,
}

if __name__ == "__main__":
    write_art(ART, __doc__)
