#!/usr/bin/env python3
"""Draws the start-up windows' bar images (RGBA PNGs) for both themes: the
progress bar's track and fill into res/ui/Patch/skins and skins_Light, and
the vertical scroll bar of the agreement's statement into res/ui/QX/skins
and skins_Light.

Rounded shapes sampled 4 x 4 per pixel, so the ends are anti-aliased
without an image library. Run from the repository root; the
PNGs are committed, so the build never runs this.
"""
import struct
import zlib
from pathlib import Path

WIDTH, HEIGHT, SAMPLES = 24, 8, 4
RADIUS = HEIGHT / 2

THEMES = {
    "skins": {"progress_back.png": (0x3A, 0x3A, 0x3E), "progress_fore.png": (0x1E, 0x88, 0xE5)},
    "skins_Light": {"progress_back.png": (0xDA, 0xDC, 0xE0), "progress_fore.png": (0x19, 0x76, 0xD2)},
}


def coverage(x, y):
    inside = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            px = x + (sx + 0.5) / SAMPLES
            py = y + (sy + 0.5) / SAMPLES
            cx = min(max(px, RADIUS), WIDTH - RADIUS)
            if (px - cx) ** 2 + (py - RADIUS) ** 2 <= RADIUS ** 2:
                inside += 1
    return inside / (SAMPLES * SAMPLES)


def png(rgb):
    rows = b""
    for y in range(HEIGHT):
        row = b"\x00"
        for x in range(WIDTH):
            row += bytes(rgb) + bytes([round(255 * coverage(x, y))])
        rows += row
    return encode(WIDTH, HEIGHT, rows)


# The scroll bar: 4 columns (track under the pointer, thumb normal, hover,
# pressed) of 3 rows (top end, middle, bottom end), 8 x 8 pixels each.
CELL = 8
SCROLL = {
    "skins": [(0x2A, 0x2A, 0x2E, 160), (0x5A, 0x5A, 0x5E, 255), (0x8E, 0x8E, 0x93, 255), (0xB0, 0xB0, 0xB0, 255)],
    "skins_Light": [(0xE9, 0xEB, 0xEF, 160), (0xC4, 0xC7, 0xCC, 255), (0x9A, 0xA0, 0xA6, 255), (0x80, 0x86, 0x8B, 255)],
}


def scroll_png(colours):
    width, height = 4 * CELL, 3 * CELL
    r = CELL / 2 - 1

    def cover(x, y):
        row = y // CELL
        inside = 0
        for sy in range(SAMPLES):
            for sx in range(SAMPLES):
                px = x % CELL + (sx + 0.5) / SAMPLES
                py = y % CELL + (sy + 0.5) / SAMPLES
                if abs(px - CELL / 2) > r:
                    continue
                if row == 0 and py < CELL / 2:
                    inside += (px - CELL / 2) ** 2 + (py - CELL / 2) ** 2 <= r * r
                elif row == 2 and py > CELL / 2:
                    inside += (px - CELL / 2) ** 2 + (py - CELL / 2) ** 2 <= r * r
                else:
                    inside += 1
        return inside / (SAMPLES * SAMPLES)

    rows = b""
    for y in range(height):
        row = b"\x00"
        for x in range(width):
            red, green, blue, alpha = colours[x // CELL]
            row += bytes([red, green, blue, round(alpha * cover(x, y))])
        rows += row
    return encode(width, height, rows)


def encode(width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def main():
    for folder, colours in SCROLL.items():
        target = Path("res/ui/QX") / folder
        target.mkdir(parents=True, exist_ok=True)
        (target / "scroll_v.png").write_bytes(scroll_png(colours))
    for folder, images in THEMES.items():
        target = Path("res/ui/Patch") / folder
        target.mkdir(parents=True, exist_ok=True)
        for name, rgb in images.items():
            (target / name).write_bytes(png(rgb))


if __name__ == "__main__":
    main()
