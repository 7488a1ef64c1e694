#!/usr/bin/env python3
"""Draws the message box's icons (32 x 32 RGBA PNGs) into res/ui/QX/skins.

Shapes are signed-distance figures sampled 4 x 4 per pixel, so edges are
anti-aliased without an image library. Run from the repository root; the
PNGs are committed, so the build never runs this.
"""
import math
import struct
import sys
import zlib
from pathlib import Path

SIZE = 32
SAMPLES = 4


def capsule(px, py, ax, ay, bx, by, r):
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy) if (dx or dy) else 0.0
    t = max(0.0, min(1.0, t))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy)) - r


def disc(px, py, cx, cy, r):
    return math.hypot(px - cx, py - cy) - r


def arc(px, py, cx, cy, r, w, start, end):
    """A ring segment from angle start to end (degrees, clockwise from 12 o'clock)."""
    angle = math.degrees(math.atan2(px - cx, cy - py)) % 360
    if start <= angle <= end:
        return abs(math.hypot(px - cx, py - cy) - r) - w
    ends = [(cx + r * math.sin(math.radians(a)), cy - r * math.cos(math.radians(a))) for a in (start, end)]
    return min(math.hypot(px - x, py - y) for x, y in ends) - w


def triangle(px, py):
    # Warning triangle: the inside of three edges.
    pts = [(16, 2.0), (31.0, 29.0), (1.0, 29.0)]
    d = -1e9
    for i in range(3):
        (x1, y1), (x2, y2) = pts[i], pts[(i + 1) % 3]
        nx, ny = y2 - y1, x1 - x2
        n = math.hypot(nx, ny)
        d = max(d, ((px - x1) * nx + (py - y1) * ny) / n)
    return d


def circle_bg(px, py):
    return disc(px, py, 16, 16, 14.5)


ICONS = {
    "icon_info": ((0x2B, 0x7C, 0xD3), circle_bg, (255, 255, 255),
                  lambda x, y: min(disc(x, y, 16, 9.5, 2.2), capsule(x, y, 16, 14.5, 16, 23.5, 2.0))),
    "icon_question": ((0x2B, 0x7C, 0xD3), circle_bg, (255, 255, 255),
                      lambda x, y: min(arc(x, y, 16, 11.5, 4.5, 1.9, 290, 360),
                                       arc(x, y, 16, 11.5, 4.5, 1.9, 0, 150),
                                       capsule(x, y, 16, 16.0, 16, 18.5, 1.9),
                                       disc(x, y, 16, 23.5, 2.1))),
    "icon_warn": ((0xF0, 0xA8, 0x1E), triangle, (0x33, 0x25, 0x00),
                  lambda x, y: min(capsule(x, y, 16, 11.5, 16, 19.5, 1.8), disc(x, y, 16, 24.2, 1.9))),
    "icon_error": ((0xD8, 0x3B, 0x3B), circle_bg, (255, 255, 255),
                   lambda x, y: min(capsule(x, y, 10.5, 10.5, 21.5, 21.5, 2.0),
                                    capsule(x, y, 21.5, 10.5, 10.5, 21.5, 2.0))),
    "icon_check": ((0x2E, 0xA0, 0x4F), circle_bg, (255, 255, 255),
                   lambda x, y: min(capsule(x, y, 9.5, 16.5, 14, 21, 2.0),
                                    capsule(x, y, 14, 21, 23, 11.5, 2.0))),
}


def coverage(shape, x, y):
    inside = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            if shape(x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES) <= 0:
                inside += 1
    return inside / (SAMPLES * SAMPLES)


def render(background, bg_shape, symbol, sym_shape):
    rows = []
    for y in range(SIZE):
        row = bytearray([0])  # filter type none
        for x in range(SIZE):
            a = coverage(bg_shape, x, y)
            s = coverage(sym_shape, x, y)
            colour = [round(b + (f - b) * s) for b, f in zip(background, symbol)]
            row += bytes(colour + [round(255 * a)])
        rows.append(bytes(row))
    return b"".join(rows)


def png(raw):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else "res/ui/QX/skins")
    for name, (background, bg_shape, symbol, sym_shape) in ICONS.items():
        (out / f"{name}.png").write_bytes(png(render(background, bg_shape, symbol, sym_shape)))


if __name__ == "__main__":
    main()
