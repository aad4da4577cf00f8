#!/usr/bin/env python3
"""Writes the drawing studio's vector art (SVG) into content/art/, in make_art.py's palette.

    tools/art/make_studio_art.py [--out content/art]
"""
import math
import random

from make_art import (write_art, BARK, BARK_DARK, CORAL, CREAM, GLOW, INK, INK_SOFT, LEAF, TEAL, WARM, WHITE,
                      linear, radial, sky_stars, svg)

# The drawing board. Its red channel is exactly 0: the capture reads red as chalk.
BOARD = "#003a2e"
PAPER = "#fbf3e4"


def hub_studio():
    rng = random.Random(11)
    defs = linear("wall", [(0, "#5b4a7a", 1), (1, "#3c315c", 1)])
    defs += linear("floor", [(0, BARK, 1), (1, BARK_DARK, 1)])
    body = '<rect width="720" height="1280" fill="url(#wall)"/>'
    # A window on the night, top left.
    body += f'<rect x="60" y="120" width="220" height="260" rx="16" fill="{INK}"/>'
    body += sky_stars(rng, 14, 270, 130, 370)
    body += f'<circle cx="210" cy="190" r="34" fill="{GLOW}"/>'
    body += f'<path d="M60 250 H280 M170 120 V380" stroke="{BARK_DARK}" stroke-width="12"/>'
    body += f'<rect x="60" y="120" width="220" height="260" rx="16" fill="none" stroke="{BARK}" stroke-width="14"/>'
    # Two frames waiting for the player's drawings (the drawings are laid over the paper).
    for x, y in [(360, 150), (540, 330)]:
        body += f'<rect x="{x - 8}" y="{y - 8}" width="176" height="196" rx="10" fill="{BARK_DARK}"/>'
        body += f'<rect x="{x}" y="{y}" width="160" height="180" rx="4" fill="{PAPER}"/>'
        body += f'<path d="M{x + 80} {y - 8} L{x + 80} {y - 40}" stroke="{INK_SOFT}" stroke-width="4"/>'
        body += f'<circle cx="{x + 80}" cy="{y - 42}" r="6" fill="{INK_SOFT}"/>'
    # A shelf with pots of chalk and brushes.
    body += f'<rect x="40" y="560" width="300" height="18" rx="6" fill="{BARK}"/>'
    for i, c in enumerate([TEAL, WARM, "#ef6f6c", LEAF]):
        body += f'<rect x="{60 + i * 68}" y="{500}" width="44" height="60" rx="8" fill="{c}"/>'
        body += f'<rect x="{72 + i * 68}" y="{470}" width="8" height="40" rx="3" fill="{CREAM}"/>'
    # The floor and an easel holding a blank board.
    body += '<rect y="900" width="720" height="380" fill="url(#floor)"/>'
    for y in range(930, 1280, 60):
        body += f'<path d="M0 {y} H720" stroke="{BARK_DARK}" stroke-width="4" opacity="0.6"/>'
    body += f'<path d="M520 1100 L580 700 L640 1100" stroke="{BARK_DARK}" stroke-width="16" fill="none"/>'
    body += f'<rect x="505" y="690" width="150" height="170" rx="8" fill="{BOARD}" stroke="{BARK}" stroke-width="10"/>'
    body += f'<path d="M530 780 Q560 740 590 790 T640 770" stroke="{WHITE}" stroke-width="5" fill="none" opacity="0.8"/>'
    return svg(720, 1280, body, defs)


def board_clear():
    return svg(8, 8, f'<rect width="8" height="8" fill="{BOARD}"/>')


def board_frame():
    # 400 x 400 outside; the board shows through the hole, which is 370 x 370.
    body = (f'<path fill-rule="evenodd" fill="{BARK}" d="M0 0 H400 V400 H0 Z M15 15 V385 H385 V15 Z"/>'
            f'<path fill-rule="evenodd" fill="{BARK_DARK}" d="M11 11 H389 V389 H11 Z M15 15 V385 H385 V15 Z"/>'
            f'<rect x="340" y="372" width="40" height="10" rx="3" fill="{CREAM}"/>')
    return svg(400, 400, body)


def card():
    return svg(128, 128, f'<rect x="4" y="4" width="120" height="120" rx="8" fill="{PAPER}" stroke="{BARK_DARK}" stroke-width="8"/>')


def icon_eraser():
    body = (f'<g transform="rotate(-35 48 48)"><rect x="18" y="30" width="60" height="36" rx="8" fill="#f4a6b8"/>'
            f'<rect x="18" y="30" width="22" height="36" rx="8" fill="{TEAL}"/></g>'
            f'<path d="M20 82 H76" stroke="{CREAM}" stroke-width="5" stroke-linecap="round"/>')
    return svg(96, 96, body)


def icon_done():
    body = (f'<circle cx="48" cy="48" r="44" fill="{LEAF}"/>'
            f'<path d="M26 50 L42 66 L72 32" stroke="{WHITE}" stroke-width="10" fill="none" '
            'stroke-linecap="round" stroke-linejoin="round"/>')
    return svg(96, 96, body)


def dashed(path_d):
    return (f'<path d="{path_d}" fill="none" stroke="#000000" stroke-width="6" stroke-dasharray="14 12" '
            'stroke-linecap="round" opacity="0.35"/>')


def door_default():
    return svg(256, 256, dashed("M78 230 V40 Q78 26 92 26 H164 Q178 26 178 40 V230 Z") +
               '<circle cx="158" cy="130" r="8" fill="#000000" opacity="0.35"/>')


def flower_default():
    petals = "".join(f'<circle cx="{128 + 44 * dx}" cy="{90 + 44 * dy}" r="30" fill="none" stroke="#000000" '
                     f'stroke-width="6" stroke-dasharray="12 10" opacity="0.35"/>'
                     for dx, dy in [(1, 0), (-1, 0), (0, 1), (0, -1)])
    return svg(256, 256, petals + dashed("M128 140 V236"))


# ---- the tracing levels: join the dots on paper, paint Inky's face ----------------------------
#
# Shapes are drawn in world units around the board (5 x 5, centred at BOARD_CENTRE), so their
# points are the dots of the scenes (tools/levels/make_studio_brush_scenes.py reads them here).
BOARD_SIDE = 5.0
BOARD_CENTRE = (0.0, -0.6)
CANVAS_HALF = 3.2  # the canvas picture covers the world square of this half size around (0, 0)

DOT_SHAPES = {
    # A star in one stroke: every second point of five.
    "star": [(0.0, 1.3), (1.117, -2.137), (-1.807, -0.013), (1.807, -0.013), (-1.117, -2.137)],
    # A fish: nose, over the back to the bottom of the tail, up the tail, under the belly.
    "fish": [(2.0, -0.6), (0.4, 0.6), (-1.9, -1.6), (-1.9, 0.4), (0.4, -1.8)],
    # A kite and its tail.
    "kite": [(-1.4, 0.0), (0.0, 1.5), (1.4, 0.0), (0.0, -1.9), (0.6, -2.4), (-0.3, -2.85)],
}
DOT_BLOTS = {
    "star": [(1.5, 0.9), (-1.9, -2.45)],
    "fish": [(1.3, 1.3), (-0.7, -2.7)],
    "kite": [(-1.6, 1.3), (1.7, -1.6)],
}
SHAPE_COLOURS = {"star": WARM, "fish": TEAL, "kite": CORAL}  # of the joined pictures
# Inky's face patterns, each painted in one stroke.
FACE_PATTERNS = {
    "swirl_left": [(-1.05, -1.0), (-1.5, -0.8), (-1.9, -1.15), (-1.7, -1.6), (-1.25, -1.65)],
    "swirl_right": [(1.05, -1.0), (1.5, -0.8), (1.9, -1.15), (1.7, -1.6), (1.25, -1.65)],
    "heart": [(0.0, 0.25), (-0.5, 0.75), (-0.28, 1.15), (0.0, 0.9), (0.28, 1.15), (0.5, 0.75)],
}
PATTERN_COLOURS = {"swirl_left": TEAL, "swirl_right": TEAL, "heart": CORAL}
FACE_PAINT = WARM


def board_svg(body, defs=""):
    """An SVG of the board's square in world units, y up."""
    x0, y0 = BOARD_CENTRE[0] - BOARD_SIDE / 2, BOARD_CENTRE[1] - BOARD_SIDE / 2
    px = 400
    k = px / BOARD_SIDE
    return svg(px, px, f'<g transform="scale({k:.4f} {-k:.4f}) translate({-x0:.4f} {-(y0 + BOARD_SIDE):.4f})">{body}</g>', defs)


def polyline(points, colour, width, closed=False, smooth=False):
    """A line through the points; `smooth` rounds it through them (a Catmull-Rom curve)."""
    if smooth and len(points) > 2:
        pts = [points[-1]] + points + [points[0], points[1]] if closed else [points[0]] + points + [points[-1]]
        d = f"M{pts[1][0]:.3f} {pts[1][1]:.3f}"
        for i in range(1, len(pts) - 2):
            p0, p1, p2, p3 = pts[i - 1], pts[i], pts[i + 1], pts[i + 2]
            c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
            c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
            d += f" C{c1[0]:.3f} {c1[1]:.3f} {c2[0]:.3f} {c2[1]:.3f} {p2[0]:.3f} {p2[1]:.3f}"
    else:
        d = "M" + " L".join(f"{x:.3f} {y:.3f}" for x, y in points) + (" Z" if closed else "")
    return (f'<path d="{d}" fill="none" stroke="{colour}" stroke-width="{width}" stroke-linecap="round" '
            'stroke-linejoin="round"/>')


def paper_clear():
    return svg(8, 8, f'<rect width="8" height="8" fill="{PAPER}"/>')


def paint_dot():
    return svg(64, 64, f'<circle cx="32" cy="32" r="28" fill="{INK_SOFT}" stroke="{CREAM}" stroke-width="5"/>')


def paint_dot_lit():
    defs = radial("lit", [(0, GLOW, 1), (0.55, WARM, 1), (1, WARM, 0)])
    return svg(64, 64, '<circle cx="32" cy="32" r="32" fill="url(#lit)"/>', defs)


def face_dot():
    return svg(48, 48, f'<circle cx="24" cy="24" r="18" fill="none" stroke="{CREAM}" stroke-width="5" '
                       f'stroke-dasharray="7 5" opacity="0.9"/><circle cx="24" cy="24" r="6" fill="{CREAM}"/>')


def ink_blot():
    rng = random.Random(5)
    body = f'<circle cx="48" cy="48" r="30" fill="{INK}"/>'
    for i in range(9):
        a = i * 40 + rng.uniform(-12, 12)
        r = rng.uniform(30, 42)
        x, y = 48 + r * math.cos(math.radians(a)), 48 + r * math.sin(math.radians(a))
        body += f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{rng.uniform(5, 10):.1f}" fill="{INK}"/>'
    body += f'<ellipse cx="38" cy="36" rx="9" ry="5" fill="{WHITE}" opacity="0.25"/>'
    return svg(96, 96, body)


def face_board():
    """The face-paint canvas's clear picture: the canvas square (world units around (0, 0)) with
    Inky's face on the board."""
    k = 768 / (2 * CANVAS_HALF)
    face = (f'<rect x="-3.2" y="-3.2" width="6.4" height="6.4" fill="#f6d9b8"/>'
            # The drop: tip at the top, round below.
            f'<path d="M0 2.05 C0.6 1.1 2.35 0.1 2.35 -1.15 C2.35 -2.3 1.3 -3.0 0 -3.0 C-1.3 -3.0 -2.35 -2.3 -2.35 -1.15 '
            f'C-2.35 0.1 -0.6 1.1 0 2.05 Z" fill="{INK}"/>'
            f'<ellipse cx="-0.85" cy="1.0" rx="0.14" ry="0.32" fill="{WHITE}" opacity="0.2" transform="rotate(-25 -0.85 1.0)"/>')
    for ex in (-0.8, 0.8):
        face += f'<ellipse cx="{ex}" cy="-0.35" rx="0.4" ry="0.46" fill="{WHITE}"/>'
        face += f'<circle cx="{ex + 0.08}" cy="-0.42" r="0.22" fill="{INK}"/><circle cx="{ex + 0.16}" cy="-0.32" r="0.08" fill="{WHITE}"/>'
    face += f'<path d="M-0.45 -1.9 Q0 -2.35 0.45 -1.9" fill="none" stroke="{WHITE}" stroke-width="0.1" stroke-linecap="round"/>'
    return svg(768, 768, f'<g transform="scale({k:.4f} {-k:.4f}) translate(3.2 -3.2)">{face}</g>')


def pattern_done(name):
    points = FACE_PATTERNS[name]
    return board_svg(polyline(points, PATTERN_COLOURS[name], 0.2, closed=name == "heart", smooth=True))


def thumb(name):
    """A finished picture small, for the row of pictures above the board."""
    points = DOT_SHAPES[name]
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    cx, cy, half = (max(xs) + min(xs)) / 2, (max(ys) + min(ys)) / 2, max(max(xs) - min(xs), max(ys) - min(ys)) / 2 + 0.4
    k = 64 / half
    pts = points + [points[0]] if name != "kite" else points
    d = "M" + " L".join(f"{64 + (x - cx) * k:.1f} {64 - (y - cy) * k:.1f}" for x, y in pts)
    return svg(128, 128, f'<path d="{d}" fill="none" stroke="{SHAPE_COLOURS[name]}" stroke-width="10" '
                         'stroke-linecap="round" stroke-linejoin="round"/>')


ART = {
    "hub_studio.svg": hub_studio,
    "studio_board.svg": board_clear,
    "studio_board_frame.svg": board_frame,
    "studio_card.svg": card,
    "icon_eraser.svg": icon_eraser,
    "icon_done.svg": icon_done,
    "studio_door_default.svg": door_default,
    "studio_flower_default.svg": flower_default,
    "paint_paper.svg": paper_clear,
    "paint_dot.svg": paint_dot,
    "paint_dot_lit.svg": paint_dot_lit,
    "paint_face_dot.svg": face_dot,
    "paint_blot.svg": ink_blot,
    "paint_face_board.svg": face_board,
    **{f"dots_{n}_thumb.svg": (lambda n=n: thumb(n)) for n in DOT_SHAPES},
    **{f"face_{n}.svg": (lambda n=n: pattern_done(n)) for n in FACE_PATTERNS},
}


if __name__ == "__main__":
    write_art(ART, __doc__)
