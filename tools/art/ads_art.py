#!/usr/bin/env python3
"""Writes the house ads' vector art (SVG) into content/art/: the two full-screen posters the
desktop ad network shows (a colouring book and a bedtime story of the same studio), the banner
strip, the close key, the reward star and the skip-level button's icon.

Same palette and helpers as make_art.py. Run it again after changing a shape:

    tools/art/ads_art.py [--out content/art]
"""
import random

from make_art import (write_art, CORAL, CREAM, DUSK, GLOW, INK, INK_SOFT, LEAF, TEAL, TEAL_DARK, WARM, WHITE,
                      cloud_shape, linear, radial, sky_stars, star_points, svg)

PAINTS = [CORAL, WARM, TEAL, LEAF, "#cdb4db", "#5e60ce"]


def blob(cx, cy, r, colour, rng, points=9):
    # A paint splash: a wobbly closed curve through points around a circle.
    pts = []
    for i in range(points):
        a = 6.2832 * i / points
        k = r * rng.uniform(0.75, 1.2)
        pts.append((cx + k * __import__("math").cos(a), cy + k * __import__("math").sin(a)))
    d = f"M{pts[0][0]:.0f} {pts[0][1]:.0f} "
    for i in range(points):
        x0, y0 = pts[i]
        x1, y1 = pts[(i + 1) % points]
        d += f"Q{x0:.0f} {y0:.0f} {(x0 + x1) / 2:.0f} {(y0 + y1) / 2:.0f} "
    return f'<path d="{d}Z" fill="{colour}"/>'


def little_inky(x, y, k):
    g = f'<g transform="translate({x} {y}) scale({k})">'
    g += f'<path d="M0 -120 C30 -70 95 -20 95 35 C95 90 52 122 0 122 C-52 122 -95 90 -95 35 C-95 -20 -30 -70 0 -120 Z" fill="{INK}"/>'
    for ex in (-32, 32):
        g += f'<ellipse cx="{ex}" cy="25" rx="22" ry="26" fill="{WHITE}"/><circle cx="{ex + 5}" cy="30" r="12" fill="{INK}"/>'
        g += f'<circle cx="{ex + 9}" cy="25" r="4" fill="{WHITE}"/>'
    g += f'<path d="M-20 72 Q0 92 20 72" fill="none" stroke="{WHITE}" stroke-width="6" stroke-linecap="round"/>'
    return g + "</g>"


def poster_paint():
    # The interstitial: a colouring book, splashes of paint around Inky holding a brush.
    rng = random.Random(21)
    defs = linear("wall", [(0, CREAM, 1), (1, "#f7dcb4", 1)])
    body = '<rect width="720" height="1280" fill="url(#wall)"/>'
    for _ in range(14):
        body += blob(rng.uniform(40, 680), rng.uniform(80, 1200), rng.uniform(30, 80), rng.choice(PAINTS), rng)
    body += f'<rect x="110" y="300" width="500" height="560" rx="40" fill="{WHITE}" stroke="{INK}" stroke-width="10"/>'
    body += f'<path d="M170 760 Q260 620 360 700 T560 640" fill="none" stroke="{CORAL}" stroke-width="26" stroke-linecap="round"/>'
    body += f'<path d="M170 800 Q300 700 420 760 T560 720" fill="none" stroke="{TEAL}" stroke-width="22" stroke-linecap="round"/>'
    body += little_inky(360, 520, 1.1)
    body += f'<path d="M470 600 L600 420" stroke="{"#7f5539"}" stroke-width="16" stroke-linecap="round"/>'
    body += f'<path d="M596 426 Q620 380 650 372 Q640 410 606 436 Z" fill="{WARM}"/>'
    return svg(720, 1280, body, defs)


def poster_story():
    # The rewarded ad: a bedtime story, the moon over a sleepy village of rooftops.
    rng = random.Random(34)
    defs = linear("night", [(0, INK, 1), (0.6, DUSK, 1), (1, "#7b5ea7", 1)])
    defs += radial("moonglow", [(0, GLOW, 1), (0.45, WARM, 0.5), (1, WARM, 0)])
    body = '<rect width="720" height="1280" fill="url(#night)"/>'
    body += sky_stars(rng, 60, 720, 40, 760)
    body += '<circle cx="520" cy="300" r="220" fill="url(#moonglow)"/>'
    body += f'<circle cx="520" cy="300" r="96" fill="{GLOW}"/><circle cx="556" cy="276" r="84" fill="{DUSK}" opacity="0.0"/>'
    body += cloud_shape(200, 420, 0.8, WHITE, 0.25)
    for i, (x, h) in enumerate([(0, 260), (150, 320), (300, 240), (430, 360), (580, 280)]):
        y = 1280 - h - 140
        body += f'<rect x="{x}" y="{y}" width="150" height="{h + 140}" fill="{INK_SOFT}"/>'
        body += f'<path d="M{x - 10} {y} L{x + 75} {y - 80} L{x + 160} {y} Z" fill="{INK}"/>'
        for wy in range(y + 40, 1240, 90):
            lit = rng.random() < 0.5
            body += f'<rect x="{x + 50}" y="{wy}" width="46" height="50" rx="8" fill="{WARM if lit else INK}" opacity="0.9"/>'
    # Inky floats up to the moon on a cloud, in a night cap.
    body += cloud_shape(210, 650, 1.1, WHITE, 0.9)
    body += little_inky(210, 540, 0.75)
    body += f'<path d="M150 470 Q210 380 290 450 Q300 470 280 480 Q220 440 150 470 Z" fill="{CORAL}"/>'
    body += f'<circle cx="292" cy="470" r="12" fill="{WHITE}"/>'
    return svg(720, 1280, body, defs)


def banner():
    # The bottom strip: a ribbon of paint with Inky at its left end.
    rng = random.Random(5)
    body = f'<rect x="0" y="0" width="720" height="110" rx="0" fill="{CREAM}"/>'
    for i in range(8):
        body += blob(120 + i * 80, rng.uniform(20, 90), rng.uniform(12, 22), rng.choice(PAINTS), rng, 7)
    body += f'<rect x="0" y="0" width="720" height="6" fill="{INK}" opacity="0.2"/>'
    body += little_inky(60, 58, 0.38)
    return svg(720, 110, body)


def close_key():
    body = f'<circle cx="40" cy="40" r="36" fill="{WHITE}" opacity="0.92"/><circle cx="40" cy="40" r="36" fill="none" stroke="{INK}" stroke-width="5"/>'
    body += f'<path d="M26 26 L54 54 M54 26 L26 54" stroke="{INK}" stroke-width="8" stroke-linecap="round"/>'
    return svg(80, 80, body)


def reward_star():
    defs = radial("halo", [(0, GLOW, 1), (1, WARM, 0)])
    body = '<circle cx="100" cy="100" r="98" fill="url(#halo)"/>'
    body += f'<polygon points="{star_points(100, 104, 80, 34)}" fill="{WARM}" stroke="{INK}" stroke-width="6" stroke-linejoin="round"/>'
    return svg(200, 200, body, defs)


def icon_video_skip():
    # The skip-level key: a screen with a play mark, and the skip arrows beside it.
    body = f'<circle cx="60" cy="60" r="56" fill="{CREAM}"/>'
    body += f'<rect x="20" y="34" width="58" height="44" rx="8" fill="{TEAL}" stroke="{TEAL_DARK}" stroke-width="4"/>'
    body += f'<path d="M42 46 L60 56 L42 66 Z" fill="{WHITE}"/>'
    body += f'<path d="M82 44 L96 56 L82 68 Z M94 44 L108 56 L94 68 Z" fill="{INK}"/>'
    body += f'<rect x="36" y="84" width="26" height="6" rx="3" fill="{TEAL_DARK}"/>'
    return svg(120, 120, body)


ART = {
    "ad_poster_paint.svg": poster_paint,
    "ad_poster_story.svg": poster_story,
    "ad_banner.svg": banner,
    "ad_close.svg": close_key,
    "ad_reward_star.svg": reward_star,
    "icon_video_skip.svg": icon_video_skip,
}

if __name__ == "__main__":
    write_art(ART, __doc__)
