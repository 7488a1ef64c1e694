#!/usr/bin/env python3
"""Draws the drag cursors of the main window's navigation buttons into
res/program/SYS/RES/CURSOR as cursor files (<resource number>.cur).

Each cursor is 256 x 256: the pointer arrow (its tip is the hot spot) over a
small picture of the window the button opens, its title bar in the
function's colour and its body in the function's kind (quote table, line
chart, candles, bars and so on). A cursor file is an icon directory of type 2
with one PNG image and the hot spot in the entry. Shapes are distance
figures with one pixel of anti-aliasing, so no image library is needed. Run
from the repository root; the files are committed, so the build never runs
this.
"""
import math
import struct
import sys
import zlib
from pathlib import Path

SIZE = 256
HOT_SPOT = (1, 1)

# Resource number: (title colour, body kind).
CURSORS = {
    142: ((0xE0, 0x8A, 0x2B), "bars_h"),     # 分價統計
    143: ((0x5B, 0x8D, 0xEF), "text"),       # 個股新聞
    144: ((0xD9, 0x4E, 0x4E), "levels"),     # 支撐壓力
    145: ((0x2F, 0xA8, 0x6B), "candles"),    # 技術分析
    146: ((0x8E, 0x63, 0xCE), "gauge"),      # 個股診斷
    147: ((0x2B, 0x9C, 0xD8), "line"),       # 即時走勢
    148: ((0x1F, 0x6F, 0xB5), "area"),       # 大盤走勢
    149: ((0xE5, 0x48, 0x48), "order"),      # 下單
    150: ((0x3C, 0x7E, 0xD6), "table"),      # 報價列表
    151: ((0xC8, 0x3C, 0x8C), "book"),       # 最佳五檔
    152: ((0x46, 0xA0, 0x9C), "links"),      # 相關商品
    153: ((0xB0, 0x8A, 0x2E), "table_small"),  # 零股報價
    154: ((0x6C, 0x5C, 0xE0), "funnel"),     # 選股專家
    155: ((0xD0, 0x70, 0x30), "pie"),        # 個股籌碼
    156: ((0x3F, 0x9E, 0x4F), "bars_v"),     # 個股財務
    157: ((0x5E, 0x72, 0x8C), "card"),       # 個股資料
    158: ((0x9A, 0x6B, 0x3A), "ledger"),     # 帳務, 證券帳務
    159: ((0x27, 0x8E, 0xA8), "ticks"),      # 即時明細
    160: ((0x4C, 0xA3, 0x3D), "trend"),      # 趨勢分析
    161: ((0xA8, 0x4C, 0xD8), "spark"),      # AI智選
    162: ((0x1E, 0x88, 0x6E), "pulse"),      # 大盤動態
    163: ((0xD8, 0x5A, 0x2A), "flow"),       # 大單流向
    164: ((0x30, 0x6C, 0xC8), "signal"),     # 進出指標
}

CARD = (40, 40, 240, 190)
TITLE_HEIGHT = 26
BODY = (CARD[0] + 12, CARD[1] + TITLE_HEIGHT + 12, CARD[2] - 12, CARD[3] - 12)
UP = (0xE0, 0x4A, 0x4A)
DOWN = (0x2E, 0xB0, 0x5E)
INK = (0xC8, 0xD2, 0xE0)


class Canvas:
    def __init__(self):
        # Premultiplied RGBA floats, row by row.
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(SIZE * SIZE)]

    def shape(self, distance, box, color, alpha=1.0):
        """Paints where distance(x, y) < 0 inside box, over what is there."""
        x0, y0, x1, y1 = (max(0, int(box[0]) - 1), max(0, int(box[1]) - 1),
                          min(SIZE, int(math.ceil(box[2])) + 2), min(SIZE, int(math.ceil(box[3])) + 2))
        r, g, b = (c / 255.0 for c in color)
        for y in range(y0, y1):
            row = y * SIZE
            for x in range(x0, x1):
                d = distance(x + 0.5, y + 0.5)
                cover = max(0.0, min(1.0, 0.5 - d)) * alpha
                if cover <= 0.0:
                    continue
                p = self.px[row + x]
                keep = 1.0 - cover
                p[0] = r * cover + p[0] * keep
                p[1] = g * cover + p[1] * keep
                p[2] = b * cover + p[2] * keep
                p[3] = cover + p[3] * keep

    def rect(self, x0, y0, x1, y1, color, radius=0.0, alpha=1.0):
        cx, cy, hw, hh = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2

        def d(x, y):
            qx, qy = abs(x - cx) - hw + radius, abs(y - cy) - hh + radius
            return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - radius
        self.shape(d, (x0, y0, x1, y1), color, alpha)

    def line(self, ax, ay, bx, by, width, color, alpha=1.0):
        def d(x, y):
            dx, dy = bx - ax, by - ay
            t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy) if (dx or dy) else 0.0
            t = max(0.0, min(1.0, t))
            return math.hypot(x - (ax + t * dx), y - (ay + t * dy)) - width / 2
        pad = width
        self.shape(d, (min(ax, bx) - pad, min(ay, by) - pad, max(ax, bx) + pad, max(ay, by) + pad), color, alpha)

    def polyline(self, points, width, color):
        for (ax, ay), (bx, by) in zip(points, points[1:]):
            self.line(ax, ay, bx, by, width, color)

    def disc(self, cx, cy, radius, color, alpha=1.0):
        self.shape(lambda x, y: math.hypot(x - cx, y - cy) - radius,
                   (cx - radius, cy - radius, cx + radius, cy + radius), color, alpha)

    def polygon(self, points, color, alpha=1.0, grow=0.0):
        def d(x, y):
            inside = False
            best = 1e9
            n = len(points)
            for i in range(n):
                (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
                if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
                    inside = not inside
                dx, dy = bx - ax, by - ay
                t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
                best = min(best, math.hypot(x - (ax + t * dx), y - (ay + t * dy)))
            return (-best if inside else best) - grow
        xs, ys = [p[0] for p in points], [p[1] for p in points]
        self.shape(d, (min(xs) - grow, min(ys) - grow, max(xs) + grow, max(ys) + grow), color, alpha)

    def png(self):
        raw = bytearray()
        for y in range(SIZE):
            raw.append(0)
            for x in range(SIZE):
                r, g, b, a = self.px[y * SIZE + x]
                if a > 0:
                    raw += bytes((round(min(1, r / a) * 255), round(min(1, g / a) * 255),
                                  round(min(1, b / a) * 255), round(a * 255)))
                else:
                    raw += b"\0\0\0\0"

        def chunk(kind, data):
            return (struct.pack(">I", len(data)) + kind + data +
                    struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def wave(n, seed, low, high):
    """n values between low and high, a fixed walk per seed."""
    values, v = [], 0.5
    for i in range(n):
        v += math.sin(seed * 1.7 + i * 0.9) * 0.18 + math.cos(seed + i * 2.3) * 0.08
        v = max(0.05, min(0.95, v))
        values.append(low + (high - low) * v)
    return values


def body(c, kind, color, seed):
    x0, y0, x1, y1 = BODY
    w, h = x1 - x0, y1 - y0
    if kind in ("table", "table_small", "ledger", "ticks"):
        rows = 4 if kind == "table_small" else 6
        for i in range(rows):
            y = y0 + 4 + i * (h - 8) / rows
            c.rect(x0, y, x0 + w * 0.35, y + 8, INK, 2, 0.8)
            tone = UP if (i + seed) % 3 else DOWN
            if kind == "ledger":
                tone = color
            c.rect(x0 + w * 0.45, y, x0 + w * 0.7, y + 8, tone, 2)
            if kind != "table_small":
                c.rect(x0 + w * 0.78, y, x1, y + 8, INK, 2, 0.6)
    elif kind in ("line", "area", "trend", "pulse"):
        values = wave(12, seed, y1 - 4, y0 + 4)
        points = [(x0 + i * w / 11, v) for i, v in enumerate(values)]
        if kind == "area":
            c.polygon(points + [(x1, y1), (x0, y1)], color, 0.45)
        if kind == "trend":
            c.line(x0, y1 - 6, x1, y0 + 10, 3, INK)
        if kind == "pulse":
            c.line(x0, (y0 + y1) / 2, x1, (y0 + y1) / 2, 1.5, INK)
        c.polyline(points, 4, color if kind != "line" else UP)
    elif kind == "candles":
        for i, v in enumerate(wave(8, seed, y0 + 20, y1 - 20)):
            x = x0 + 8 + i * (w - 16) / 7
            tone = UP if i % 2 == 0 else DOWN
            c.line(x, v - 18, x, v + 18, 2, tone)
            c.rect(x - 6, v - 10, x + 6, v + 10, tone, 1)
    elif kind in ("bars_v", "signal"):
        for i, v in enumerate(wave(8, seed, y0 + 6, y1 - 10)):
            x = x0 + 4 + i * (w - 8) / 8
            c.rect(x, v, x + w / 12, y1, UP if kind == "signal" and i % 3 == 0 else color, 2)
        if kind == "signal":
            c.polygon([(x1 - 30, y0 + 20), (x1 - 10, y0 + 2), (x1 + 4, y0 + 20)], UP)
    elif kind in ("bars_h", "book"):
        for i in range(6):
            y = y0 + 4 + i * (h - 8) / 6
            length = (0.3 + 0.6 * abs(math.sin(seed + i))) * w
            tone = UP if (kind == "book" and i < 3) else (DOWN if kind == "book" else color)
            c.rect(x0, y, x0 + length, y + 10, tone, 2)
    elif kind == "text":
        for i in range(6):
            y = y0 + 6 + i * (h - 12) / 6
            c.rect(x0, y, x1 - (30 if i % 3 == 2 else 0), y + 6, INK, 3, 0.8 if i else 1.0)
    elif kind == "levels":
        values = wave(12, seed, y1 - 14, y0 + 14)
        c.line(x0, y0 + 14, x1, y0 + 14, 3, UP)
        c.line(x0, y1 - 14, x1, y1 - 14, 3, DOWN)
        c.polyline([(x0 + i * w / 11, v) for i, v in enumerate(values)], 3, INK)
    elif kind == "gauge":
        cx, cy, r = (x0 + x1) / 2, y1 - 6, h - 12
        for i in range(5):
            a0 = math.pi + i * math.pi / 5
            a1 = a0 + math.pi / 5 - 0.08
            tone = (DOWN, DOWN, INK, UP, UP)[i]
            c.line(cx + r * math.cos(a0), cy + r * math.sin(a0), cx + r * math.cos(a1), cy + r * math.sin(a1),
                   8, tone)
        c.line(cx, cy, cx + r * 0.8 * math.cos(math.pi * 1.7), cy + r * 0.8 * math.sin(math.pi * 1.7), 4, color)
        c.disc(cx, cy, 6, color)
    elif kind == "order":
        c.rect(x0, y0 + 10, x0 + w * 0.46, y1 - 10, UP, 8)
        c.rect(x0 + w * 0.54, y0 + 10, x1, y1 - 10, DOWN, 8)
    elif kind == "links":
        nodes = [(x0 + w * 0.5, y0 + h * 0.5), (x0 + 16, y0 + 14), (x1 - 16, y0 + 14),
                 (x0 + 16, y1 - 14), (x1 - 16, y1 - 14)]
        for n in nodes[1:]:
            c.line(nodes[0][0], nodes[0][1], n[0], n[1], 3, INK)
        for i, (x, y) in enumerate(nodes):
            c.disc(x, y, 14 if i == 0 else 9, color if i == 0 else INK)
    elif kind == "funnel":
        c.polygon([(x0 + 10, y0 + 4), (x1 - 10, y0 + 4), (x0 + w * 0.58, y0 + h * 0.55),
                   (x0 + w * 0.58, y1 - 4), (x0 + w * 0.42, y1 - 12), (x0 + w * 0.42, y0 + h * 0.55)], color)
    elif kind == "pie":
        cx, cy, r = (x0 + x1) / 2, (y0 + y1) / 2, h / 2 - 2

        def slice_at(a0, a1):
            def d(x, y):
                angle = math.atan2(y - cy, x - cx) % (2 * math.pi)
                inside = a0 <= angle <= a1
                rim = math.hypot(x - cx, y - cy) - r
                return rim if inside else max(rim, 1.0)
            return d
        bounds = (cx - r, cy - r, cx + r, cy + r)
        c.shape(slice_at(0, 2 * math.pi), bounds, INK, 0.7)
        c.shape(slice_at(0.0, 2.2), bounds, color)
        c.shape(slice_at(2.3, 3.6), bounds, UP)
    elif kind == "card":
        c.disc(x0 + 30, y0 + 30, 22, color)
        for i in range(4):
            y = y0 + 8 + i * 20
            c.rect(x0 + 66, y, x1 - (20 if i % 2 else 0), y + 8, INK, 3, 0.8)
    elif kind == "spark":
        cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
        star = []
        for i in range(8):
            r = 42 if i % 2 == 0 else 12
            a = -math.pi / 2 + i * math.pi / 4
            star.append((cx + r * math.cos(a), cy + r * math.sin(a)))
        c.polygon(star, color)
        c.disc(x1 - 24, y0 + 14, 8, INK)
        c.disc(x0 + 22, y1 - 14, 6, INK)
    elif kind == "flow":
        for i, tone in enumerate((UP, DOWN, UP)):
            y = y0 + 16 + i * (h - 32) / 2
            c.line(x0 + 6, y, x1 - 26, y, 10, tone)
            c.polygon([(x1 - 30, y - 16), (x1 - 4, y), (x1 - 30, y + 16)], tone)


def draw(number, color, kind):
    c = Canvas()
    # The window picture with its shadow, title bar and body.
    c.rect(CARD[0] + 4, CARD[1] + 6, CARD[2] + 4, CARD[3] + 6, (0, 0, 0), 10, 0.35)
    c.rect(*CARD, (0x1E, 0x24, 0x30), 9, 0.94)
    c.rect(CARD[0], CARD[1], CARD[2], CARD[1] + TITLE_HEIGHT, color, 9)
    c.rect(CARD[0], CARD[1] + TITLE_HEIGHT - 10, CARD[2], CARD[1] + TITLE_HEIGHT, color)
    for i in range(3):
        c.disc(CARD[2] - 16 - i * 16, CARD[1] + 13, 4, (0xFF, 0xFF, 0xFF), 0.85)
    c.rect(CARD[0] + 12, CARD[1] + 9, CARD[0] + 84, CARD[1] + 17, (0xFF, 0xFF, 0xFF), 3, 0.85)
    body(c, kind, color, number)
    # The pointer arrow, its tip at the hot spot.
    arrow = [(2.5, 2.5), (2.5, 40), (11, 32), (17.5, 46), (23.5, 43.5), (17, 30), (28.5, 30)]
    c.polygon(arrow, (0, 0, 0), grow=1.6)
    c.polygon(arrow, (0xFF, 0xFF, 0xFF), grow=-0.4)
    return c.png()


def cursor_file(png):
    header = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", 0, 0, 0, 0, HOT_SPOT[0], HOT_SPOT[1], len(png), 6 + 16)
    return header + entry + png


def main():
    out = Path("res/program/SYS/RES/CURSOR")
    if not out.parent.is_dir():
        sys.exit("run from the repository root")
    out.mkdir(exist_ok=True)
    for number, (color, kind) in sorted(CURSORS.items()):
        (out / ("%d.cur" % number)).write_bytes(cursor_file(draw(number, color, kind)))
        print(number, kind)


if __name__ == "__main__":
    main()
