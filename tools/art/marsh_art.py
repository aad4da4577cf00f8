#!/usr/bin/env python3
"""Writes the art of the misty marsh (the gesture creatures of Over the Hill) into content/art/.

Same palette and helpers as make_art.py. The smudges are friendly ink blots that drift out of
the mist, each holding up a card with its sign in chalk; a sign is drawn the way a finger draws
it, in one line. Run it again after changing a shape:

    tools/art/marsh_art.py [--out content/art]
"""
import math
import random

from make_art import write_art, CREAM, DUSK, GLOW, INK, INK_SOFT, LEAF_DARK, TEAL, TEAL_DARK, WARM, WHITE, linear, radial, sky_stars, star_points, svg

REED = "#3d5a4a"
REED_DARK = "#27403a"
WATER = "#2a4a63"
MIST = "#c9d6ea"
SLATE = "#002b3a"
CHALK = "#fdf6e3"
BLOT = "#3a3470"
BLOT_LIGHT = "#5a55a0"
BLOT_EDGE = "#b9b3e6"


def reeds(rng, count, x0, x1, base, tall, colour):
    out = ""
    for _ in range(count):
        x = rng.uniform(x0, x1)
        h = rng.uniform(tall * 0.5, tall)
        lean = rng.uniform(-18, 18)
        out += (f'<path d="M{x:.0f} {base} Q{x + lean / 2:.0f} {base - h / 2:.0f} {x + lean:.0f} {base - h:.0f}" '
                f'stroke="{colour}" stroke-width="{rng.uniform(4, 7):.1f}" fill="none" stroke-linecap="round"/>')
        if rng.random() < 0.35:  # a cattail
            out += (f'<ellipse cx="{x + lean:.0f}" cy="{base - h + 14:.0f}" rx="6" ry="16" fill="#6b4a3a" '
                    f'transform="rotate({lean / 2:.0f} {x + lean:.0f} {base - h + 14:.0f})"/>')
    return out


def mist(y, opacity, wobble=30, width=720):
    return (f'<path d="M-40 {y} Q{width * 0.25:.0f} {y - wobble} {width * 0.5:.0f} {y} T{width + 40} {y} '
            f'V{y + 70} Q{width * 0.5:.0f} {y + 40} -40 {y + 70} Z" fill="{MIST}" opacity="{opacity}"/>')


def wisps(rng, count, top, bottom):
    out = ""
    for _ in range(count):
        x, y = rng.uniform(40, 680), rng.uniform(top, bottom)
        r = rng.uniform(5, 9)
        out += f'<circle cx="{x:.0f}" cy="{y:.0f}" r="{r * 2.6:.0f}" fill="url(#wisp)"/>'
        out += f'<circle cx="{x:.0f}" cy="{y:.0f}" r="{r * 0.6:.1f}" fill="{GLOW}"/>'
    return out


def marsh_scene(seed, with_walk):
    rng = random.Random(seed)
    defs = linear("sky", [(0, INK, 1), (0.5, DUSK, 1), (0.85, "#6d6a9c", 1), (1, "#8f8bb8", 1)])
    defs += linear("water", [(0, "#3b5f7d", 1), (1, WATER, 1)])
    defs += radial("wisp", [(0, GLOW, 0.7), (1, GLOW, 0)])
    defs += radial("moonglow", [(0, GLOW, 0.45), (1, GLOW, 0)])
    body = '<rect width="720" height="1280" fill="url(#sky)"/>'
    body += sky_stars(rng, 45, 720, 20, 520)
    body += '<circle cx="540" cy="230" r="150" fill="url(#moonglow)"/>'
    body += f'<circle cx="540" cy="230" r="62" fill="{CREAM}"/><circle cx="565" cy="214" r="52" fill="#e9dfc4" opacity="0.5"/>'
    # far trees, bent and soft in the mist
    for x, h in [(40, 170), (150, 120), (610, 150), (690, 190)]:
        body += f'<path d="M{x} 690 Q{x - 10} {690 - h * 0.6:.0f} {x + 8} {690 - h}" stroke="#33305a" stroke-width="16" fill="none"/>'
        body += f'<ellipse cx="{x + 8}" cy="{690 - h}" rx="58" ry="34" fill="#33305a"/>'
    body += mist(640, 0.35, 24)
    body += '<rect y="700" width="720" height="580" fill="url(#water)"/>'
    # lily pads and the moon's path on the water
    for y in range(720, 1280, 26):
        w = 20 + (y - 700) * 0.12
        body += f'<rect x="{540 - w / 2:.0f}" y="{y}" width="{w:.0f}" height="5" rx="2" fill="{CREAM}" opacity="0.18"/>'
    for _ in range(9):
        x, y = rng.uniform(30, 690), rng.uniform(760, 1240)
        r = rng.uniform(22, 40)
        body += (f'<path d="M{x:.0f} {y:.0f} m{-r:.0f} 0 a{r:.0f} {r * 0.45:.0f} 0 1 0 {2 * r:.0f} 0 '
                 f'a{r:.0f} {r * 0.45:.0f} 0 1 0 {-2 * r:.0f} 0" fill="{LEAF_DARK}"/>')
        body += f'<path d="M{x:.0f} {y:.0f} L{x + r:.0f} {y - r * 0.2:.0f}" stroke="{WATER}" stroke-width="4"/>'
    body += reeds(rng, 26, -10, 170, 760, 200, REED)
    body += reeds(rng, 26, 560, 730, 760, 220, REED)
    if with_walk:
        # the boardwalk Inky follows through the marsh
        for i in range(12):
            y = 1250 - i * 46
            w = 300 - i * 17
            body += f'<rect x="{360 - w / 2:.0f}" y="{y}" width="{w:.0f}" height="30" rx="5" fill="#8a6a4f" stroke="#5b3a24" stroke-width="4"/>'
        for x in (200, 520):
            body += f'<rect x="{x - 7}" y="1060" width="14" height="120" fill="#5b3a24"/>'
            body += f'<circle cx="{x}" cy="1050" r="22" fill="url(#wisp)"/><rect x="{x - 14}" y="1030" width="28" height="34" rx="6" fill="{WARM}" stroke="{INK}" stroke-width="4"/>'
    body += reeds(rng, 18, -10, 120, 1290, 260, REED_DARK)
    body += reeds(rng, 18, 600, 730, 1290, 260, REED_DARK)
    body += mist(900, 0.22, 40)
    body += wisps(rng, 7, 560, 1000)
    return svg(720, 1280, body, defs)


def smudge(face="worried"):
    """A round ink blot with a drip, stubby arms up, and big eyes; it floats."""
    body = f'<ellipse cx="100" cy="192" rx="44" ry="7" fill="{INK}" opacity="0.25"/>'
    blob = ("M100 40 C150 40 172 80 168 120 C166 150 152 168 140 172 C132 186 118 182 116 170 "
            "C106 180 92 180 86 170 C76 184 58 182 58 166 C40 158 30 138 32 116 C34 76 56 40 100 40 Z")
    # A pale edge keeps the blot apart from the night sky and from Inky, who is ink too.
    body += f'<path d="{blob}" fill="{BLOT}" stroke="{BLOT_EDGE}" stroke-width="6"/>'
    body += f'<path d="M70 64 Q96 48 124 58" stroke="{BLOT_LIGHT}" stroke-width="10" fill="none" stroke-linecap="round"/>'
    body += f'<circle cx="78" cy="104" r="18" fill="{WHITE}"/><circle cx="124" cy="104" r="18" fill="{WHITE}"/>'
    if face == "worried":
        body += f'<circle cx="82" cy="108" r="8" fill="{INK}"/><circle cx="120" cy="108" r="8" fill="{INK}"/>'
        body += f'<path d="M88 140 Q100 132 112 140" stroke="{CREAM}" stroke-width="5" fill="none" stroke-linecap="round"/>'
    else:  # pleased: it was seen, and off it goes
        body += f'<path d="M68 106 Q78 96 88 106" stroke="{INK}" stroke-width="6" fill="none" stroke-linecap="round"/>'
        body += f'<path d="M114 106 Q124 96 134 106" stroke="{INK}" stroke-width="6" fill="none" stroke-linecap="round"/>'
        body += f'<path d="M84 134 Q100 150 116 134" stroke="{CREAM}" stroke-width="5" fill="none" stroke-linecap="round"/>'
    body += f'<ellipse cx="62" cy="124" rx="9" ry="6" fill="#ef6f6c" opacity="0.5"/><ellipse cx="140" cy="124" rx="9" ry="6" fill="#ef6f6c" opacity="0.5"/>'
    return svg(200, 200, body)


def puff():
    """The puff a smudge vanishes in: soft ink-grey rings and sparkles."""
    rng = random.Random(5)
    body = ""
    for a in range(0, 360, 45):
        r = rng.uniform(26, 34)
        x = 100 + 52 * math.cos(math.radians(a))
        y = 100 + 52 * math.sin(math.radians(a))
        body += f'<circle cx="{x:.0f}" cy="{y:.0f}" r="{r:.0f}" fill="{MIST}" opacity="0.85"/>'
    body += f'<circle cx="100" cy="100" r="50" fill="{CREAM}" opacity="0.9"/>'
    for a in range(20, 360, 72):
        x = 100 + 86 * math.cos(math.radians(a))
        y = 100 + 86 * math.sin(math.radians(a))
        body += f'<polygon points="{star_points(x, y, 13, 5)}" fill="{WARM}"/>'
    return svg(200, 200, body)


def sign_path(sign):
    if sign == "circle":
        return '<circle cx="80" cy="80" r="40"/>'
    if sign == "triangle":
        return '<path d="M80 36 L124 118 L36 118 Z"/>'
    if sign == "zigzag":
        return '<path d="M30 96 L55 56 L80 100 L105 56 L130 96"/>'
    if sign == "star":
        return f'<polygon points="{star_points(80, 84, 48, 20)}"/>'
    if sign == "lightning":
        return '<path d="M94 28 L52 88 L84 88 L64 134 L112 68 L80 68 Z"/>'
    raise ValueError(sign)


def sign_card(sign):
    """The card a smudge holds up: the sign in chalk on a slate the colour of the drawing board."""
    body = f'<rect x="8" y="8" width="144" height="144" rx="24" fill="{SLATE}" stroke="{CREAM}" stroke-width="8"/>'
    body += (f'<g fill="none" stroke="{CHALK}" stroke-width="11" stroke-linecap="round" stroke-linejoin="round">'
             f'{sign_path(sign)}</g>')
    return svg(160, 160, body)


def board():
    return svg(8, 8, f'<rect width="8" height="8" fill="{SLATE}"/>')


ART = {
    "hub_marsh.svg": lambda: marsh_scene(17, True),
    "marsh_back.svg": lambda: marsh_scene(23, False),
    "smudge.svg": lambda: smudge("worried"),
    "smudge_happy.svg": lambda: smudge("pleased"),
    "smudge_puff.svg": puff,
    "marsh_board.svg": board,
    **{f"sign_{s}.svg": (lambda s=s: sign_card(s)) for s in ("circle", "triangle", "zigzag", "star", "lightning")},
}


if __name__ == "__main__":
    write_art(ART, __doc__)
