#!/usr/bin/env python3
"""Writes the slice's vector art (SVG) into content/art/.

One palette, flat shapes with a few gradients for glows and skies, no filters (they are slow
to render and the art should stay sharp at any size). Run it again after changing a shape:

    tools/art/make_art.py [--out content/art]
"""
import argparse
import math
import os
import random

INK = "#1d2540"
INK_SOFT = "#2b3461"
DUSK = "#4b3f72"
WARM = "#ffd166"
GLOW = "#fff3b0"
CORAL = "#ef6f6c"
TEAL = "#2ec4b6"
TEAL_DARK = "#1b8f84"
LEAF = "#6ab04c"
LEAF_DARK = "#2d6a4f"
APPLE = "#e63946"
APPLE_DARK = "#a4161a"
CREAM = "#fdf0d5"
BARK = "#7f5539"
BARK_DARK = "#5b3a24"
WHITE = "#ffffff"


def svg(width, height, body, defs=""):
    defs_block = f"<defs>{defs}</defs>" if defs else ""
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}">{defs_block}{body}</svg>\n')


def linear(id_, stops, x1=0, y1=0, x2=0, y2=1):
    s = "".join(f'<stop offset="{o}" stop-color="{c}" stop-opacity="{a}"/>' for o, c, a in stops)
    return f'<linearGradient id="{id_}" x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}">{s}</linearGradient>'


def radial(id_, stops, cx=0.5, cy=0.5, r=0.5):
    s = "".join(f'<stop offset="{o}" stop-color="{c}" stop-opacity="{a}"/>' for o, c, a in stops)
    return f'<radialGradient id="{id_}" cx="{cx}" cy="{cy}" r="{r}">{s}</radialGradient>'


def star_points(cx, cy, outer, inner, points=5, turn=-90):
    out = []
    for i in range(points * 2):
        r = outer if i % 2 == 0 else inner
        a = math.radians(turn + i * 180 / points)
        out.append(f"{cx + r * math.cos(a):.1f},{cy + r * math.sin(a):.1f}")
    return " ".join(out)


def sky_stars(rng, count, width, top, bottom, colour=WHITE):
    dots = []
    for _ in range(count):
        x, y = rng.uniform(10, width - 10), rng.uniform(top, bottom)
        r = rng.choice([1.5, 2, 2, 2.5, 3.5])
        dots.append(f'<circle cx="{x:.0f}" cy="{y:.0f}" r="{r}" fill="{colour}" opacity="{rng.uniform(0.5, 1):.2f}"/>')
    return "".join(dots)


# ---- backdrops: 720x1280, the phone's portrait screen -----------------------------------------

def hub_village():
    rng = random.Random(3)
    defs = linear("sky", [(0, INK, 1), (0.45, DUSK, 1), (0.75, "#b5838d", 1), (1, "#f4a261", 1)])
    defs += linear("road", [(0, "#5a4e7c", 1), (1, "#3d3560", 1)])
    body = '<rect width="720" height="1280" fill="url(#sky)"/>'
    body += sky_stars(rng, 60, 720, 20, 560)
    body += '<path d="M0 760 Q180 650 360 720 T720 690 V1280 H0 Z" fill="#3f3567"/>'
    body += '<path d="M0 820 Q240 740 460 800 T720 780 V1280 H0 Z" fill="#332b57"/>'
    # Houses with warm windows; the middle of the square stays free for the lamp.
    for x, w, h, roof in [(20, 150, 190, "#5c4d7d"), (190, 110, 150, "#6a5a8e"), (500, 120, 170, "#5c4d7d"),
                          (600, 130, 210, "#6a5a8e")]:
        base = 900
        body += f'<rect x="{x}" y="{base - h}" width="{w}" height="{h}" fill="#2b2550"/>'
        body += f'<path d="M{x - 12} {base - h} L{x + w / 2} {base - h - 70} L{x + w + 12} {base - h} Z" fill="{roof}"/>'
        for wx in range(x + 22, x + w - 30, 48):
            body += f'<rect x="{wx}" y="{base - h + 40}" width="26" height="34" rx="4" fill="{WARM}"/>'
            body += f'<rect x="{wx}" y="{base - h + 40}" width="26" height="34" rx="4" fill="{GLOW}" opacity="0.5"/>'
        body += f'<rect x="{x + w / 2 - 16}" y="{base - 58}" width="32" height="58" rx="14" fill="#1f1a3d"/>'
    body += '<rect y="900" width="720" height="380" fill="#2a2447"/>'
    body += '<path d="M300 900 L420 900 L560 1280 L160 1280 Z" fill="url(#road)"/>'
    for i, y in enumerate(range(930, 1280, 46)):
        spread = 60 + (y - 900) * 0.55
        for k in range(-2, 3):
            body += (f'<ellipse cx="{360 + k * spread / 2.2 + (i % 2) * 12:.0f}" cy="{y}" rx="{14 + (y - 900) / 30:.0f}" '
                     f'ry="{5 + (y - 900) / 80:.0f}" fill="#6b5f92" opacity="0.55"/>')
    body += '<path d="M0 1180 Q120 1120 240 1180 V1280 H0 Z" fill="#1f1a3d"/>'
    body += '<path d="M480 1190 Q600 1120 720 1170 V1280 H480 Z" fill="#1f1a3d"/>'
    return svg(720, 1280, body, defs)


def tree(x, y, scale, apples, rng):
    s = scale
    body = f'<path d="M{x - 16 * s} {y} Q{x - 8 * s} {y - 120 * s} {x - 14 * s} {y - 200 * s} L{x + 14 * s} {y - 200 * s} Q{x + 8 * s} {y - 120 * s} {x + 16 * s} {y} Z" fill="{BARK}"/>'
    for dx, dy, r, c in [(-70, -230, 90, LEAF_DARK), (60, -240, 95, LEAF_DARK), (0, -300, 110, LEAF),
                         (-60, -250, 80, LEAF), (70, -260, 78, LEAF)]:
        body += f'<circle cx="{x + dx * s:.0f}" cy="{y + dy * s:.0f}" r="{r * s:.0f}" fill="{c}"/>'
    for _ in range(apples):
        ax, ay = x + rng.uniform(-110, 110) * s, y + rng.uniform(-360, -190) * s
        body += f'<circle cx="{ax:.0f}" cy="{ay:.0f}" r="{13 * s:.0f}" fill="{APPLE}"/>'
        body += f'<circle cx="{ax - 4 * s:.0f}" cy="{ay - 4 * s:.0f}" r="{4 * s:.0f}" fill="{WHITE}" opacity="0.6"/>'
    return body


def hub_orchard():
    rng = random.Random(5)
    defs = linear("sky", [(0, "#8ecae6", 1), (0.6, "#cde7f0", 1), (1, "#ffe8d6", 1)])
    defs += radial("sun", [(0, GLOW, 1), (0.5, WARM, 0.9), (1, WARM, 0)])
    body = '<rect width="720" height="1280" fill="url(#sky)"/>'
    body += '<circle cx="560" cy="230" r="170" fill="url(#sun)"/>'
    for cx, cy, k in [(150, 200, 1.0), (420, 330, 0.7)]:
        body += cloud_shape(cx, cy, k, WHITE, 0.85)
    body += '<path d="M0 700 Q200 600 400 680 T720 640 V1280 H0 Z" fill="#a7c957"/>'
    body += '<path d="M0 800 Q260 720 520 790 T720 770 V1280 H0 Z" fill="#86b049"/>'
    body += tree(130, 880, 0.9, 7, rng) + tree(600, 860, 0.8, 6, rng) + tree(370, 800, 0.6, 5, rng)
    body += '<rect y="900" width="720" height="380" fill="#6a994e"/>'
    for x in range(0, 720, 60):
        body += f'<rect x="{x + 10}" y="900" width="14" height="80" rx="3" fill="{CREAM}"/>'
    body += f'<rect y="920" width="720" height="10" fill="{CREAM}"/><rect y="955" width="720" height="10" fill="{CREAM}"/>'
    for _ in range(70):
        gx, gy = rng.uniform(0, 720), rng.uniform(1000, 1270)
        body += f'<path d="M{gx:.0f} {gy:.0f} l6 -22 l6 22 Z" fill="#4f772d" opacity="0.7"/>'
    return svg(720, 1280, body, defs)


def hub_coming_soon():
    rng = random.Random(8)
    defs = linear("sky", [(0, "#0b1026", 1), (0.7, INK, 1), (1, "#3a2f66", 1)])
    body = '<rect width="720" height="1280" fill="url(#sky)"/>'
    body += sky_stars(rng, 140, 720, 10, 900)
    body += f'<polygon points="{star_points(560, 180, 34, 14)}" fill="{WARM}"/>'
    body += '<path d="M0 950 Q360 860 720 950 V1280 H0 Z" fill="#241d45"/>'
    body += '<path d="M330 1280 Q350 1080 360 930 Q370 1080 390 1280 Z" fill="#3a3168"/>'
    # The signpost; its board is left blank for a localized label.
    body += f'<rect x="345" y="560" width="30" height="420" rx="6" fill="{BARK_DARK}"/>'
    body += f'<path d="M150 560 H540 L590 630 L540 700 H150 Z" fill="{BARK}" stroke="{BARK_DARK}" stroke-width="8"/>'
    body += f'<circle cx="180" cy="630" r="8" fill="{BARK_DARK}"/><circle cx="520" cy="630" r="8" fill="{BARK_DARK}"/>'
    return svg(720, 1280, body, defs)


def sky_night():
    rng = random.Random(13)
    defs = linear("sky", [(0, "#0b1026", 1), (0.6, INK, 1), (1, "#46397a", 1)])
    body = '<rect width="720" height="1280" fill="url(#sky)"/>'
    body += sky_stars(rng, 120, 720, 10, 1000)
    for cx, cy, k in [(110, 330, 0.8), (620, 860, 0.9)]:
        body += cloud_shape(cx, cy, k, "#3a3f74", 0.6)
    body += '<path d="M0 1090 Q180 1010 380 1060 T720 1040 V1280 H0 Z" fill="#2a2452"/>'
    body += '<path d="M0 1160 Q260 1100 500 1150 T720 1140 V1280 H0 Z" fill="#1f1a3d"/>'
    return svg(720, 1280, body, defs)


# ---- the character and the things to tap ------------------------------------------------------

def inky():
    defs = radial("shine", [(0, "#4a5694", 1), (1, INK, 1)], cx=0.35, cy=0.3, r=0.7)
    body = f'<ellipse cx="120" cy="268" rx="70" ry="10" fill="{INK}" opacity="0.25"/>'
    body += f'<ellipse cx="88" cy="255" rx="22" ry="14" fill="{INK}"/><ellipse cx="152" cy="255" rx="22" ry="14" fill="{INK}"/>'
    body += '<path d="M120 20 C150 70 215 120 215 175 C215 230 172 262 120 262 C68 262 25 230 25 175 C25 120 90 70 120 20 Z" fill="url(#shine)"/>'
    body += f'<ellipse cx="80" cy="110" rx="14" ry="26" fill="{WHITE}" opacity="0.25" transform="rotate(25 80 110)"/>'
    for ex in (88, 152):
        body += f'<ellipse cx="{ex}" cy="165" rx="24" ry="28" fill="{WHITE}"/>'
        body += f'<circle cx="{ex + 5}" cy="170" r="13" fill="{INK}"/><circle cx="{ex + 10}" cy="164" r="5" fill="{WHITE}"/>'
    body += f'<ellipse cx="62" cy="205" rx="14" ry="8" fill="{CORAL}" opacity="0.7"/><ellipse cx="178" cy="205" rx="14" ry="8" fill="{CORAL}" opacity="0.7"/>'
    body += f'<path d="M100 212 Q120 232 140 212" fill="none" stroke="{WHITE}" stroke-width="6" stroke-linecap="round"/>'
    return svg(240, 280, body, defs)


def lamp(lit):
    defs = radial("halo", [(0, GLOW, 1), (0.45, WARM, 0.7), (1, WARM, 0)])
    defs += linear("glass", [(0, GLOW if lit else "#8d99ae", 1), (1, WARM if lit else "#5c677d", 1)])
    body = ""
    if lit:
        body += '<circle cx="100" cy="95" r="95" fill="url(#halo)"/>'
    body += f'<rect x="90" y="150" width="20" height="210" rx="6" fill="{INK_SOFT}"/>'
    body += f'<path d="M60 395 Q100 350 140 395 Z" fill="{INK_SOFT}"/><rect x="55" y="388" width="90" height="12" rx="4" fill="{INK}"/>'
    body += f'<path d="M62 70 L138 70 L126 150 L74 150 Z" fill="url(#glass)" stroke="{INK}" stroke-width="8" stroke-linejoin="round"/>'
    body += f'<path d="M52 70 L100 36 L148 70 Z" fill="{INK}"/><circle cx="100" cy="30" r="9" fill="{INK}"/>'
    body += f'<rect x="68" y="150" width="64" height="12" rx="4" fill="{INK}"/>'
    if lit:
        body += f'<ellipse cx="100" cy="110" rx="14" ry="22" fill="{WHITE}" opacity="0.9"/>'
    return svg(200, 400, body, defs)


def star():
    defs = radial("glow", [(0, GLOW, 0.9), (0.5, WARM, 0.35), (1, WARM, 0)])
    body = '<circle cx="120" cy="120" r="118" fill="url(#glow)"/>'
    body += f'<polygon points="{star_points(120, 126, 88, 38)}" fill="{WARM}" stroke="#f4a300" stroke-width="8" stroke-linejoin="round"/>'
    body += f'<polygon points="{star_points(120, 126, 52, 22)}" fill="{GLOW}" opacity="0.7"/>'
    body += f'<circle cx="102" cy="124" r="6" fill="{INK}"/><circle cx="138" cy="124" r="6" fill="{INK}"/>'
    body += f'<path d="M108 142 Q120 152 132 142" fill="none" stroke="{INK}" stroke-width="5" stroke-linecap="round"/>'
    return svg(240, 240, body, defs)


def moon():
    body = f'<path d="M150 20 A100 100 0 1 0 220 170 A80 80 0 1 1 150 20 Z" fill="{CREAM}" stroke="#e9c46a" stroke-width="6"/>'
    body += '<circle cx="80" cy="150" r="12" fill="#e9d8a6"/><circle cx="110" cy="200" r="8" fill="#e9d8a6"/>'
    return svg(240, 240, body)


def cloud_shape(cx, cy, k, fill, opacity=1.0):
    parts = [(0, 0, 60), (-55, 15, 42), (55, 15, 46), (-20, -30, 44), (28, -22, 40)]
    shapes = "".join(f'<circle cx="{cx + dx * k:.0f}" cy="{cy + dy * k:.0f}" r="{r * k:.0f}"/>' for dx, dy, r in parts)
    base = f'<rect x="{cx - 95 * k:.0f}" y="{cy:.0f}" width="{190 * k:.0f}" height="{55 * k:.0f}" rx="{27 * k:.0f}"/>'
    return f'<g fill="{fill}" opacity="{opacity}">{shapes}{base}</g>'


def cloud():
    body = cloud_shape(120, 100, 1.0, "#dbe7f2")
    body += cloud_shape(120, 92, 0.92, WHITE)
    return svg(240, 180, body)


def apple():
    defs = radial("skin", [(0, "#ff6b6b", 1), (1, APPLE, 1)], cx=0.35, cy=0.35, r=0.75)
    body = f'<path d="M120 70 C70 40 20 70 22 130 C24 190 70 230 100 226 C110 225 115 220 120 220 C125 220 130 225 140 226 C170 230 216 190 218 130 C220 70 170 40 120 70 Z" fill="url(#skin)" stroke="{APPLE_DARK}" stroke-width="6"/>'
    body += f'<path d="M120 72 Q116 40 128 18" fill="none" stroke="{BARK}" stroke-width="9" stroke-linecap="round"/>'
    body += f'<path d="M128 40 Q160 10 190 30 Q160 60 128 40 Z" fill="{LEAF}" stroke="{LEAF_DARK}" stroke-width="4"/>'
    body += f'<ellipse cx="78" cy="110" rx="14" ry="26" fill="{WHITE}" opacity="0.45" transform="rotate(20 78 110)"/>'
    return svg(240, 240, body, defs)


def glow_button():
    defs = radial("halo", [(0, TEAL, 0.0), (0.6, TEAL, 0.0), (0.75, "#7ef0e4", 0.7), (1, TEAL, 0)])
    defs += radial("core", [(0, "#9ff5ec", 1), (0.7, TEAL, 1), (1, TEAL_DARK, 1)], cx=0.4, cy=0.35, r=0.7)
    body = '<circle cx="120" cy="120" r="120" fill="url(#halo)"/>'
    body += f'<circle cx="120" cy="126" r="78" fill="{TEAL_DARK}"/>'
    body += '<circle cx="120" cy="118" r="78" fill="url(#core)"/>'
    body += f'<ellipse cx="98" cy="90" rx="30" ry="16" fill="{WHITE}" opacity="0.45"/>'
    body += f'<polygon points="{star_points(120, 122, 30, 13)}" fill="{WHITE}"/>'
    return svg(240, 240, body, defs)


# ---- interface ------------------------------------------------------------------------------

def button(pressed):
    top, face = (10, "#25a99c") if pressed else (0, TEAL)
    body = f'<rect x="6" y="20" width="348" height="94" rx="47" fill="{TEAL_DARK}"/>'
    body += f'<rect x="6" y="{6 + top}" width="348" height="94" rx="47" fill="{face}"/>'
    if not pressed:
        body += f'<rect x="40" y="16" width="280" height="26" rx="13" fill="{WHITE}" opacity="0.28"/>'
    return svg(360, 120, body)


def panel():
    body = f'<path d="M30 10 H570 Q590 10 590 30 V200 Q590 220 570 220 H200 L150 262 L160 220 H30 Q10 220 10 200 V30 Q10 10 30 10 Z" fill="{CREAM}" stroke="{INK}" stroke-width="8" stroke-linejoin="round"/>'
    return svg(600, 270, body)


def card():
    # A plain rounded card for banners and the win screen: cream face, ink rim, a soft top light.
    body = f'<rect x="8" y="8" width="584" height="304" rx="44" fill="{CREAM}" stroke="{INK}" stroke-width="10"/>'
    body += f'<rect x="40" y="22" width="520" height="40" rx="20" fill="{WHITE}" opacity="0.45"/>'
    return svg(600, 320, body)


def screen_panel():
    # White, so a renderer's colour gives it any tint: shades and covers over a whole screen.
    return svg(90, 160, f'<rect width="90" height="160" fill="{WHITE}"/>')


def fade_panel():
    return svg(16, 16, f'<rect width="16" height="16" fill="{INK}"/>')


def icon_next():
    body = f'<circle cx="60" cy="60" r="56" fill="{WARM}"/><path d="M48 34 L80 60 L48 86 Z" fill="{INK}"/>'
    return svg(120, 120, body)


def icon_skip():
    body = f'<circle cx="60" cy="60" r="56" fill="{CREAM}"/>'
    body += f'<path d="M34 36 L60 60 L34 84 Z" fill="{INK}"/><path d="M60 36 L86 60 L60 84 Z" fill="{INK}"/>'
    body += f'<rect x="86" y="36" width="8" height="48" rx="3" fill="{INK}"/>'
    return svg(120, 120, body)



# ---- the timed tap family: a crow to shoo, a firefly to catch, an owl to hide from -----------

def crow():
    defs = radial("crowshine", [(0, "#3b3f5c", 1), (1, "#15172a", 1)], cx=0.4, cy=0.35, r=0.7)
    body = f'<ellipse cx="120" cy="232" rx="62" ry="9" fill="{INK}" opacity="0.3"/>'
    body += '<path d="M40 150 L8 196 L60 176 Z" fill="#15172a"/>'  # tail
    body += '<ellipse cx="112" cy="150" rx="78" ry="62" fill="url(#crowshine)"/>'
    body += '<path d="M70 130 Q112 108 150 150 Q112 170 70 130 Z" fill="#262a45"/>'  # wing
    body += '<circle cx="170" cy="92" r="44" fill="url(#crowshine)"/>'
    body += f'<path d="M206 84 L240 98 L206 108 Z" fill="{WARM}"/>'  # beak
    body += f'<circle cx="182" cy="82" r="13" fill="{WHITE}"/><circle cx="186" cy="83" r="6" fill="{INK}"/>'
    body += f'<path d="M160 64 L196 70" stroke="{INK}" stroke-width="6" stroke-linecap="round"/>'  # a cross brow
    for x in (92, 132):
        body += f'<path d="M{x} 206 L{x} 228 M{x - 10} 228 L{x + 10} 228" stroke="{WARM}" stroke-width="6" stroke-linecap="round"/>'
    return svg(250, 240, body, defs)


def bar_back():
    return svg(300, 44, f'<rect x="2" y="2" width="296" height="40" rx="20" fill="{INK}" stroke="{CREAM}" stroke-width="4"/>')


def bar_fill():
    defs = linear("barfill", [(0, CORAL, 1), (1, "#c0392b", 1)])
    return svg(300, 44, '<rect x="0" y="0" width="300" height="44" rx="18" fill="url(#barfill)"/>', defs)


def jar():
    body = f'<ellipse cx="80" cy="196" rx="58" ry="8" fill="{INK}" opacity="0.3"/>'
    body += f'<rect x="40" y="22" width="80" height="18" rx="6" fill="{BARK}"/>'
    body += f'<path d="M44 40 Q22 60 24 110 Q26 186 80 190 Q134 186 136 110 Q138 60 116 40 Z" fill="{TEAL}" opacity="0.35" stroke="{CREAM}" stroke-width="5"/>'
    body += f'<path d="M46 70 Q40 110 50 150" stroke="{WHITE}" stroke-width="6" opacity="0.5" fill="none" stroke-linecap="round"/>'
    return svg(160, 210, body)


def firefly():
    defs = radial("flyglow", [(0, GLOW, 1), (0.4, WARM, 0.8), (1, WARM, 0)])
    body = '<circle cx="60" cy="60" r="58" fill="url(#flyglow)"/>'
    body += f'<ellipse cx="46" cy="44" rx="14" ry="9" fill="{WHITE}" opacity="0.7"/><ellipse cx="74" cy="44" rx="14" ry="9" fill="{WHITE}" opacity="0.7"/>'
    body += f'<ellipse cx="60" cy="62" rx="12" ry="16" fill="{INK}"/><circle cx="60" cy="72" r="9" fill="{GLOW}"/>'
    return svg(120, 120, body, defs)


def owl(awake=False):
    defs = radial("owlshine", [(0, "#a98467", 1), (1, "#6c584c", 1)], cx=0.45, cy=0.35, r=0.7)
    body = '<path d="M40 60 L60 20 L80 56 Z M140 56 L160 20 L180 60 Z" fill="#6c584c"/>'
    body += '<ellipse cx="110" cy="140" rx="90" ry="110" fill="url(#owlshine)"/>'
    body += f'<ellipse cx="110" cy="175" rx="55" ry="60" fill="{CREAM}" opacity="0.8"/>'
    for ex in (72, 148):
        if awake:
            body += f'<circle cx="{ex}" cy="100" r="30" fill="{WARM}"/><circle cx="{ex}" cy="100" r="14" fill="{INK}"/><circle cx="{ex + 5}" cy="94" r="5" fill="{WHITE}"/>'
        else:
            body += f'<circle cx="{ex}" cy="100" r="30" fill="{CREAM}"/><path d="M{ex - 20} 102 Q{ex} 116 {ex + 20} 102" stroke="{INK}" stroke-width="6" fill="none" stroke-linecap="round"/>'
    body += f'<path d="M100 120 L120 120 L110 140 Z" fill="{WARM}"/>'
    return svg(220, 260, body, defs)


def bush():
    body = f'<ellipse cx="150" cy="196" rx="140" ry="12" fill="{INK}" opacity="0.3"/>'
    for cx, cy, r, fill in [(70, 130, 66, LEAF_DARK), (230, 130, 66, LEAF_DARK), (150, 100, 84, LEAF), (100, 150, 50, LEAF),
                            (200, 150, 52, LEAF)]:
        body += f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{fill}"/>'
    body += f'<circle cx="120" cy="80" r="14" fill="{WHITE}" opacity="0.25"/>'
    return svg(300, 210, body)


def fence_post():
    body = f'<rect x="18" y="10" width="44" height="150" rx="6" fill="{BARK}"/><rect x="18" y="10" width="12" height="150" fill="{BARK_DARK}" opacity="0.6"/>'
    body += f'<path d="M18 16 L40 0 L62 16 Z" fill="{BARK_DARK}"/>'
    return svg(80, 160, body)


# ---- the shell: the settings button, the panel's icons and its card


def icon_settings():
    # A cog: teeth round a ring, on the cream disc the other round buttons use.
    teeth = ""
    for i in range(8):
        a = i * 45
        teeth += f'<rect x="52" y="16" width="16" height="22" rx="4" fill="{INK}" transform="rotate({a} 60 60)"/>'
    body = f'<circle cx="60" cy="60" r="56" fill="{CREAM}"/>{teeth}'
    body += f'<circle cx="60" cy="60" r="27" fill="{INK}"/><circle cx="60" cy="60" r="11" fill="{CREAM}"/>'
    return svg(120, 120, body)


def icon_music():
    body = f'<circle cx="60" cy="60" r="56" fill="{WARM}"/>'
    body += f'<path d="M46 80 V36 L84 28 V72" fill="none" stroke="{INK}" stroke-width="8" stroke-linejoin="round"/>'
    body += f'<ellipse cx="38" cy="82" rx="12" ry="9" fill="{INK}"/><ellipse cx="76" cy="74" rx="12" ry="9" fill="{INK}"/>'
    return svg(120, 120, body)


def icon_sound():
    body = f'<circle cx="60" cy="60" r="56" fill="{WARM}"/>'
    body += f'<path d="M28 48 H44 L64 30 V90 L44 72 H28 Z" fill="{INK}"/>'
    body += f'<path d="M74 44 Q86 60 74 76" fill="none" stroke="{INK}" stroke-width="7" stroke-linecap="round"/>'
    body += f'<path d="M82 34 Q102 60 82 86" fill="none" stroke="{INK}" stroke-width="7" stroke-linecap="round"/>'
    return svg(120, 120, body)


def icon_off():
    # Laid over a channel's icon while that channel is off.
    body = f'<circle cx="60" cy="60" r="56" fill="{INK}" opacity="0.45"/>'
    body += f'<path d="M24 96 L96 24" stroke="{CORAL}" stroke-width="12" stroke-linecap="round"/>'
    return svg(120, 120, body)


def icon_round(symbol):
    # A small round key with a plus or a minus, for stepping a volume.
    body = f'<circle cx="40" cy="40" r="36" fill="{TEAL}"/><rect x="20" y="35" width="40" height="10" rx="5" fill="{WHITE}"/>'
    if symbol == "+":
        body += f'<rect x="35" y="20" width="10" height="40" rx="5" fill="{WHITE}"/>'
    return svg(80, 80, body)


def card():
    body = f'<rect x="6" y="6" width="588" height="888" rx="36" fill="{CREAM}" stroke="{INK}" stroke-width="8"/>'
    return svg(600, 900, body)


def chip(selected):
    # A language's key; the selected one wears a ring.
    if selected:
        return svg(200, 80, f'<rect x="4" y="4" width="192" height="72" rx="36" fill="none" stroke="{CORAL}" stroke-width="8"/>')
    return svg(200, 80, f'<rect x="4" y="4" width="192" height="72" rx="36" fill="{WHITE}" stroke="{INK_SOFT}" stroke-width="3"/>')


ART = {
    "hub_village.svg": hub_village,
    "hub_orchard.svg": hub_orchard,
    "hub_coming_soon.svg": hub_coming_soon,
    "sky_night.svg": sky_night,
    "inky.svg": inky,
    "lamp_off.svg": lambda: lamp(False),
    "lamp_lit.svg": lambda: lamp(True),
    "star.svg": star,
    "moon.svg": moon,
    "cloud.svg": cloud,
    "apple.svg": apple,
    "button_glow.svg": glow_button,
    "button.svg": lambda: button(False),
    "button_pressed.svg": lambda: button(True),
    "panel.svg": panel,
    "card.svg": card,
    "fade_panel.svg": fade_panel,
    "screen_panel.svg": screen_panel,
    "icon_next.svg": icon_next,
    "icon_skip.svg": icon_skip,
    "crow.svg": crow,
    "bar_back.svg": bar_back,
    "bar_fill.svg": bar_fill,
    "fence_post.svg": fence_post,
    "jar.svg": jar,
    "firefly.svg": firefly,
    "owl.svg": owl,
    "owl_awake.svg": lambda: owl(True),
    "bush.svg": bush,
    "icon_settings.svg": icon_settings,
    "icon_music.svg": icon_music,
    "icon_sound.svg": icon_sound,
    "icon_off.svg": icon_off,
    "icon_plus.svg": lambda: icon_round("+"),
    "icon_minus.svg": lambda: icon_round("-"),
    "shell_card.svg": card,
    "chip.svg": lambda: chip(False),
    "chip_selected.svg": lambda: chip(True),
}


def write_art(art, doc):
    """Writes every file of `art` (name: maker) into --out; `doc` is the calling script's docstring."""
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "..", "content", "art"))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for name, make in art.items():
        with open(os.path.join(args.out, name), "w", encoding="utf-8") as f:
            f.write(make())
    print(f"wrote {len(art)} files to {os.path.normpath(args.out)}")


if __name__ == "__main__":
    write_art(ART, __doc__)
