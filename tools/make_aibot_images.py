#!/usr/bin/env python3
"""Draws the AI-bot launcher (64 x 64) and the zodiac wheel (240 x 240) as
RGBA PNGs into res/ui/QX/skins and res/ui/QX/skins_Light.

The wheel has twelve 30-degree sectors, sector 0 centred straight above the
middle and the numbers growing clockwise, each marked by a dot whose count
of rings tells sectors apart in pictures. Shapes are sampled 4 x 4 per
pixel. Run from the repository root; the PNGs are committed, so the build
never runs this.
"""
import math
import struct
import sys
import zlib
from pathlib import Path

SAMPLES = 4

THEMES = {
    "skins": {
        "bot": (0x2B, 0x7C, 0xD3), "bot_rim": (0x9C, 0xCB, 0xFF), "face": (0xFF, 0xFF, 0xFF),
        "wheel": [(0x1F, 0x3A, 0x5F), (0x27, 0x4C, 0x7A)], "ring": (0xE8, 0xC5, 0x6A),
        "mark": (0xF5, 0xF5, 0xF5),
    },
    "skins_Light": {
        "bot": (0x3D, 0x8B, 0xE8), "bot_rim": (0x1E, 0x5A, 0xA8), "face": (0xFF, 0xFF, 0xFF),
        "wheel": [(0xE3, 0xEC, 0xF8), (0xC9, 0xDA, 0xF0)], "ring": (0xC0, 0x8A, 0x1E),
        "mark": (0x2A, 0x3B, 0x55),
    },
}


def disc(px, py, cx, cy, r):
    return math.hypot(px - cx, py - cy) - r


def capsule(px, py, ax, ay, bx, by, r):
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy) if (dx or dy) else 0.0
    t = max(0.0, min(1.0, t))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy)) - r


def sampled(size, colour_at):
    """colour_at(x, y) -> (r, g, b, a) in 0..1 floats; averaged over samples."""
    rows = []
    for y in range(size):
        row = bytearray([0])
        for x in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    r, g, b, a = colour_at(x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SAMPLES * SAMPLES
            alpha = acc[3] / n
            if alpha > 0:
                colour = [round(min(255.0, 255 * c / acc[3])) for c in acc[:3]]
            else:
                colour = [0, 0, 0]
            row += bytes(colour + [round(255 * alpha)])
        rows.append(bytes(row))
    return b"".join(rows)


def png(size, raw):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def launcher(theme):
    c = 32.0

    def at(x, y):
        if disc(x, y, c, c, 30) > 0:
            return (0, 0, 0, 0)
        if disc(x, y, c, c, 30) > -2.5:
            return theme["bot_rim"] + (1,)
        face = min(disc(x, y, 24, 28, 4.2), disc(x, y, 40, 28, 4.2),
                   capsule(x, y, 23, 40, 41, 40, 2.2), capsule(x, y, 32, 6, 32, 12, 1.8))
        if face <= 0:
            return theme["face"] + (1,)
        return theme["bot"] + (1,)

    return png(64, sampled(64, lambda x, y: tuple(v / 255 if i < 3 else v for i, v in enumerate(at(x, y)))))


def wheel(theme):
    size, c = 240, 120.0

    def at(x, y):
        d = math.hypot(x - c, y - c)
        if d > 118:
            return (0, 0, 0, 0)
        if d > 112:
            return theme["ring"] + (1,)
        # Clockwise from straight up, sector 0 centred on the top.
        angle = (math.degrees(math.atan2(x - c, c - y)) + 15) % 360
        sector = int(angle // 30)
        within = angle - sector * 30
        if d > 18 and (within < 0.9 or within > 29.1):
            return theme["ring"] + (1,)
        centre = math.radians(sector * 30)
        mx, my = c + 86 * math.sin(centre), c - 86 * math.cos(centre)
        rings = sector % 3 + 1
        dm = math.hypot(x - mx, y - my)
        if dm <= 4 or any(abs(dm - (4 + 4 * k)) <= 1.0 for k in range(1, rings)):
            return theme["mark"] + (1,)
        if d <= 18:
            return theme["ring"] + (1,)
        return theme["wheel"][sector % 2] + (1,)

    return png(size, sampled(size, lambda x, y: tuple(v / 255 if i < 3 else v for i, v in enumerate(at(x, y)))))


def main():
    root = Path(sys.argv[1] if len(sys.argv) > 1 else "res/ui/QX")
    for folder, theme in THEMES.items():
        out = root / folder
        out.mkdir(parents=True, exist_ok=True)
        (out / "aibot_float.png").write_bytes(launcher(theme))
        (out / "ai_zodiac.png").write_bytes(wheel(theme))


if __name__ == "__main__":
    main()
