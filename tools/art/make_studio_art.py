#!/usr/bin/env python3
"""Writes the drawing studio's vector art (SVG) into content/art/, in make_art.py's palette.

    tools/art/make_studio_art.py [--out content/art]
"""
import random

from make_art import (write_art, BARK, BARK_DARK, CREAM, GLOW, INK, INK_SOFT, LEAF, TEAL, WARM, WHITE, linear,
                      sky_stars, svg)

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


ART = {
    "hub_studio.svg": hub_studio,
    "studio_board.svg": board_clear,
    "studio_board_frame.svg": board_frame,
    "studio_card.svg": card,
    "icon_eraser.svg": icon_eraser,
    "icon_done.svg": icon_done,
    "studio_door_default.svg": door_default,
    "studio_flower_default.svg": flower_default,
}


if __name__ == "__main__":
    write_art(ART, __doc__)
