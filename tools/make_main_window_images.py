#!/usr/bin/env python3
"""Draws the main window's button images (RGBA PNGs) for both themes into
res/ui/QX/skins and skins_Light: the ten split-page icons (each a small
picture of its page's panes), the custom-page icon, the order button's
open and close faces and the menu's sub-menu arrow.

Buttons are strips of four frames (normal, hover, pressed, disabled).
Run from the repository root; the PNGs are committed, so the build never
runs this.
"""
import struct
import zlib
from pathlib import Path

THEMES = {
    "skins": {
        "line": [(0xA3, 0xAE, 0xB2), (0xE6, 0xEA, 0xEE), (0x1E, 0x88, 0xE5), (0x5A, 0x60, 0x66)],
        "open": (0x1E, 0x88, 0xE5),
        "close": (0xD3, 0x3B, 0x3B),
        "arrow": (0xA3, 0xAE, 0xB2),
    },
    "skins_Light": {
        "line": [(0x55, 0x5E, 0x66), (0x22, 0x28, 0x2E), (0x19, 0x76, 0xD2), (0xB8, 0xBE, 0xC4)],
        "open": (0x19, 0x76, 0xD2),
        "close": (0xC6, 0x28, 0x28),
        "arrow": (0x55, 0x5E, 0x66),
    },
}

# The panes of each split page as fractions of the icon: (x0, y0, x1, y1).
PAGES = {
    1: [(0, 0, 1, 1)],
    2: [(0, 0, .5, 1), (.5, 0, 1, 1)],
    3: [(0, 0, 1, .5), (0, .5, 1, 1)],
    4: [(0, 0, 1 / 3, 1), (1 / 3, 0, 2 / 3, 1), (2 / 3, 0, 1, 1)],
    5: [(0, 0, .5, .5), (.5, 0, 1, .5), (0, .5, .5, 1), (.5, .5, 1, 1)],
    6: [(0, 0, .5, 1), (.5, 0, 1, .5), (.5, .5, 1, 1)],
    7: [(0, 0, 1, .5), (0, .5, .5, 1), (.5, .5, 1, 1)],
    8: [(0, 0, 1, 1 / 3), (0, 1 / 3, 1, 2 / 3), (0, 2 / 3, 1, 1)],
    9: [(0, 0, .5, .5), (0, .5, .5, 1), (.5, 0, 1, 1)],
    10: [(x / 3, y / 2, (x + 1) / 3, (y + 1) / 2) for y in range(2) for x in range(3)],
}


def png(width, height, pixels):
    rows = b"".join(b"\x00" + bytes(pixels[y * width * 4:(y + 1) * width * 4]) for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(
        b"IEND", b"")


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = [0] * (width * height * 4)

    def put(self, x, y, colour, alpha=255):
        if 0 <= x < self.width and 0 <= y < self.height:
            i = (y * self.width + x) * 4
            self.pixels[i:i + 4] = [colour[0], colour[1], colour[2], alpha]

    def outline(self, x0, y0, x1, y1, colour):
        for x in range(x0, x1 + 1):
            self.put(x, y0, colour)
            self.put(x, y1, colour)
        for y in range(y0, y1 + 1):
            self.put(x0, y, colour)
            self.put(x1, y, colour)

    def fill(self, x0, y0, x1, y1, colour, alpha=255):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, colour, alpha)

    def save(self, path):
        path.write_bytes(png(self.width, self.height, self.pixels))


def page_icon(panes, colours, frame_w=24, frame_h=18):
    canvas = Canvas(frame_w * 4, frame_h)
    for state, colour in enumerate(colours):
        left, top, width, height = state * frame_w + 3, 2, frame_w - 7, frame_h - 5
        for x0, y0, x1, y1 in panes:
            canvas.outline(left + round(x0 * width), top + round(y0 * height), left + round(x1 * width),
                           top + round(y1 * height), colour)
    return canvas


def custom_icon(colours, frame_w=24, frame_h=18):
    canvas = page_icon([(0, 0, 1, 1)], colours, frame_w, frame_h)
    for state, colour in enumerate(colours):
        cx, cy = state * frame_w + frame_w // 2 - 1, frame_h // 2
        for d in range(-3, 4):
            canvas.put(cx + d, cy, colour)
            canvas.put(cx, cy + d, colour)
    return canvas


def order_face(colour, frame_w=88, frame_h=22):
    canvas = Canvas(frame_w * 4, frame_h)
    for state, alpha in enumerate((150, 210, 255, 70)):
        left = state * frame_w
        canvas.fill(left + 1, 1, left + frame_w - 2, frame_h - 2, colour, alpha)
    return canvas


def arrow(colour):
    canvas = Canvas(8, 8)
    for y in range(8):
        reach = 4 - abs(y - 3.5) + 0.5
        for x in range(2, 2 + int(reach)):
            canvas.put(x, y, colour)
    return canvas


def main():
    root = Path("res/ui/QX")
    for folder, theme in THEMES.items():
        out = root / folder
        out.mkdir(parents=True, exist_ok=True)
        for number, panes in PAGES.items():
            page_icon(panes, theme["line"]).save(out / f"navi_style_{number:02d}.png")
        custom_icon(theme["line"]).save(out / "split_custom.png")
        order_face(theme["open"]).save(out / "bt_openorder.png")
        order_face(theme["close"]).save(out / "bt_closeorder.png")
        arrow(theme["arrow"]).save(out / "icon_arrow.png")


if __name__ == "__main__":
    main()
