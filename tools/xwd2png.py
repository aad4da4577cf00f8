#!/usr/bin/env python3
"""Converts an X window dump (XWD, as Xvfb keeps its screen with -fbdir) to a PNG.

    tools/xwd2png.py SCREEN.xwd OUT.png [--crop]
    tools/xwd2png.py SCREEN.xwd --probe

--crop keeps only the part of the screen that is not black (the window on an empty screen).
--probe writes nothing and only says (by its exit status) whether anything has been drawn.
Exits 3 when the screen is entirely black (nothing has been drawn yet), 2 on a file it cannot
read. Standard library only.
"""
import struct
import sys
import zlib

HEADER_FIELDS = 25


def read_xwd(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < HEADER_FIELDS * 4:
        raise ValueError("too short for an XWD header")
    h = struct.unpack(">25I", data[:100])
    header_size, version, pixmap_format, depth, width, height = h[0:6]
    byte_order, bits_per_pixel, bytes_per_line = h[7], h[11], h[12]
    red_mask, green_mask, blue_mask, ncolors = h[14], h[15], h[16], h[19]
    if version != 7 or pixmap_format != 2 or bits_per_pixel != 32:
        raise ValueError(f"only 32-bit ZPixmap dumps are read (version {version}, format {pixmap_format}, "
                         f"{bits_per_pixel} bits)")
    start = header_size + ncolors * 12
    if len(data) < start + bytes_per_line * height:
        raise ValueError("the pixel data is cut short")
    order = "<" if byte_order == 0 else ">"

    def shift(mask):
        s = 0
        while mask and not (mask >> s) & 1:
            s += 1
        return s

    rs, gs, bs = shift(red_mask), shift(green_mask), shift(blue_mask)
    rows = []
    for y in range(height):
        row = data[start + y * bytes_per_line: start + y * bytes_per_line + width * 4]
        words = struct.unpack(f"{order}{width}I", row)
        rows.append(bytes(b for w in words for b in ((w >> rs) & 255, (w >> gs) & 255, (w >> bs) & 255)))
    return width, height, rows


def write_png(path, width, height, rows):
    raw = b"".join(b"\x00" + r for r in rows)

    def chunk(kind, payload):
        c = kind + payload
        return struct.pack(">I", len(payload)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def drawn(path):
    """True when the pixels of the dump are not all zero (cheap: no decoding)."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 100:
        return False
    h = struct.unpack(">25I", data[:100])
    return data[h[0] + h[19] * 12:].strip(b"\x00") != b""


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    crop = "--crop" in sys.argv
    if "--probe" in sys.argv and len(args) == 1:
        try:
            return 0 if drawn(args[0]) else 3
        except OSError as e:
            print(f"xwd2png: {args[0]}: {e}", file=sys.stderr)
            return 2
    if len(args) != 2:
        print(__doc__, file=sys.stderr)
        return 64
    try:
        width, height, rows = read_xwd(args[0])
    except (OSError, ValueError) as e:
        print(f"xwd2png: {args[0]}: {e}", file=sys.stderr)
        return 2
    lit = [y for y, r in enumerate(rows) if any(r)]
    if not lit:
        return 3
    if crop:
        top, bottom = lit[0], lit[-1] + 1
        left = min(next(i for i, b in enumerate(rows[y]) if b) // 3 for y in lit)
        right = max((len(rows[y]) - next(i for i, b in enumerate(reversed(rows[y])) if b) + 2) // 3 for y in lit)
        rows = [r[left * 3:right * 3] for r in rows[top:bottom]]
        width, height = right - left, bottom - top
    write_png(args[1], width, height, rows)
    return 0


if __name__ == "__main__":
    sys.exit(main())
