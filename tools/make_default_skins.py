#!/usr/bin/env python3
"""Draws the skins that controls fall back to when a layout names none, and
the caption buttons of the windows, as RGBA PNGs for both themes into
res/ui/QX/skins and skins_Light (the caption buttons also into
res/ui/Patch):

- caption buttons: close, minimise, maximise and the skin chooser's
  (btn_close, bt_min, bt_max, bt_skin);
- scroll bars: the vertical and horizontal bar grids and their arrows
  (scroll_v_normal, scroll_h_normal, scroll_arrow_*), and the lighter bar
  of the announcement list with its arrows (scroll_v_light, *_light);
- the search box's cancel and search buttons (icon_close, bt_search), the
  stack panel's move buttons (move_previous, move_behind), the split
  page's tab, tab close and tab add images (tab_edit, tab_icon_close,
  tab_add) and the back of menus built in code (menu_back).

Buttons are strips of four frames (normal, hover, pressed, disabled); a tab
image has three (normal, hover, selected). A vertical bar is a grid of 4
columns (track, thumb normal, hover, dragged) by 3 rows (top cap, middle,
bottom cap), a horizontal bar the same turned: 3 columns by 4 rows.

The pictures of the light theme that need no light drawing of their own
(the sign-in icons, the skin chooser's pictures, the tray icon) are copied
from skins so that the light theme finds every picture it is asked for.

Shapes are sampled 4 x 4 per pixel, so edges are anti-aliased without an
image library. Run from the repository root; the PNGs are committed, so
the build never runs this.
"""
import math
import shutil
import struct
import zlib
from pathlib import Path

SAMPLES = 4

# Colours per theme, as (red, green, blue, alpha).
THEMES = {
    "skins": {
        "glyph": [(0xC7, 0xC7, 0xCC, 255), (0xFF, 0xFF, 0xFF, 255), (0xFF, 0xFF, 0xFF, 255), (0x5A, 0x5A, 0x5E, 255)],
        "caption_back": [None, (0x3A, 0x3A, 0x3E, 255), (0x48, 0x48, 0x4C, 255), None],
        "close_back": [None, (0xE8, 0x11, 0x23, 255), (0xF1, 0x70, 0x7A, 255), None],
        "close_glyph": [(0xC7, 0xC7, 0xCC, 255), (0xFF, 0xFF, 0xFF, 255), (0xFF, 0xFF, 0xFF, 255),
                        (0x5A, 0x5A, 0x5E, 255)],
        "scroll": [(0x2A, 0x2A, 0x2E, 160), (0x5A, 0x5A, 0x5E, 255), (0x8E, 0x8E, 0x93, 255), (0xB0, 0xB0, 0xB0, 255)],
        "scroll_light": [(0x3A, 0x3A, 0x3E, 160), (0x8E, 0x8E, 0x93, 255), (0xB0, 0xB0, 0xB0, 255),
                         (0xC7, 0xC7, 0xCC, 255)],
        "arrow": [(0x8E, 0x8E, 0x93, 255), (0xC7, 0xC7, 0xCC, 255), (0x4F, 0xA3, 0xFF, 255), (0x3A, 0x3A, 0x3E, 255)],
        "arrow_light": [(0xB0, 0xB0, 0xB0, 255), (0xFF, 0xFF, 0xFF, 255), (0x4F, 0xA3, 0xFF, 255),
                        (0x48, 0x48, 0x4C, 255)],
        "accent": (0x1E, 0x88, 0xE5, 255),
        "tab_back": [(0x2A, 0x2A, 0x2E, 255), (0x3A, 0x3A, 0x3E, 255), (0x1C, 0x1C, 0x1E, 255)],
        "menu_back": (0x2A, 0x2A, 0x2E, 255),
        "menu_frame": (0x48, 0x48, 0x4C, 255),
    },
    "skins_Light": {
        "glyph": [(0x5F, 0x63, 0x68, 255), (0x20, 0x21, 0x24, 255), (0x20, 0x21, 0x24, 255), (0xC4, 0xC7, 0xCC, 255)],
        "caption_back": [None, (0xDA, 0xDC, 0xE0, 255), (0xC8, 0xCB, 0xD0, 255), None],
        "close_back": [None, (0xE8, 0x11, 0x23, 255), (0xF1, 0x70, 0x7A, 255), None],
        "close_glyph": [(0x5F, 0x63, 0x68, 255), (0xFF, 0xFF, 0xFF, 255), (0xFF, 0xFF, 0xFF, 255),
                        (0xC4, 0xC7, 0xCC, 255)],
        "scroll": [(0xE9, 0xEB, 0xEF, 160), (0xC4, 0xC7, 0xCC, 255), (0x9A, 0xA0, 0xA6, 255), (0x80, 0x86, 0x8B, 255)],
        "scroll_light": [(0xF5, 0xF6, 0xF8, 160), (0xDA, 0xDC, 0xE0, 255), (0xC4, 0xC7, 0xCC, 255),
                         (0x9A, 0xA0, 0xA6, 255)],
        "arrow": [(0x80, 0x86, 0x8B, 255), (0x20, 0x21, 0x24, 255), (0x19, 0x76, 0xD2, 255), (0xC4, 0xC7, 0xCC, 255)],
        "arrow_light": [(0x9A, 0xA0, 0xA6, 255), (0x5F, 0x63, 0x68, 255), (0x19, 0x76, 0xD2, 255),
                        (0xDA, 0xDC, 0xE0, 255)],
        "accent": (0x19, 0x76, 0xD2, 255),
        "tab_back": [(0xE9, 0xEB, 0xEF, 255), (0xDA, 0xDC, 0xE0, 255), (0xFF, 0xFF, 0xFF, 255)],
        "menu_back": (0xFF, 0xFF, 0xFF, 255),
        "menu_frame": (0xC8, 0xCB, 0xD0, 255),
    },
}

# Pictures the light theme takes over unchanged.
COPIED = ["login_eye_close.png", "login_eye_open.png", "login_getsms.png", "login_getsms_unclick.png",
          "skin_pic_0.png", "skin_pic_1.png", "skin_pic_2.png", "skin_pic_3.png", "skin_select.png",
          "tray_icon.png"]


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = [(0, 0, 0, 0)] * (width * height)

    def fill(self, inside, colour, box=None):
        """Composites the colour over every pixel by the share of its samples
        for which inside(x, y) holds; box limits the pixels looked at."""
        if colour is None:
            return
        x0, y0, x1, y1 = box or (0, 0, self.width, self.height)
        for y in range(max(0, y0), min(self.height, y1)):
            for x in range(max(0, x0), min(self.width, x1)):
                hits = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        hits += inside(x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES)
                if hits:
                    self.over(x, y, colour, hits / (SAMPLES * SAMPLES))

    def over(self, x, y, colour, share):
        r, g, b, a = colour
        sa = a / 255 * share
        dr, dg, db, da = self.pixels[y * self.width + x]
        da /= 255
        oa = sa + da * (1 - sa)
        if oa <= 0:
            return
        mix = lambda s, d: round((s * sa + d * da * (1 - sa)) / oa)
        self.pixels[y * self.width + x] = (mix(r, dr), mix(g, dg), mix(b, db), round(oa * 255))

    def png(self):
        rows = b"".join(b"\x00" + b"".join(bytes(p) for p in self.pixels[y * self.width:(y + 1) * self.width])
                        for y in range(self.height))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(
            b"IEND", b"")


# ---- Shapes: predicates on a point --------------------------------------------

def segment(ax, ay, bx, by, width):
    """A stroke from (ax, ay) to (bx, by) with round ends."""
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy or 1e-9
    half = width / 2

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
        px, py = ax + t * dx, ay + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= half * half
    return inside


def any_of(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def rounded(x0, y0, x1, y1, radius):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + radius), x1 - radius)
        cy = min(max(y, y0 + radius), y1 - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius
    return inside


def ring(cx, cy, radius, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - radius) <= width / 2


def frame(x0, y0, x1, y1, width):
    outer = rounded(x0, y0, x1, y1, 0.5)
    inner = rounded(x0 + width, y0 + width, x1 - width, y1 - width, 0.5)
    return lambda x, y: outer(x, y) and not inner(x, y)


def chevron(cx, cy, size, direction, width):
    """An open arrow head pointing up, down, left or right."""
    h = size / 2
    q = size / 4
    points = {
        "up": ((cx - h, cy + q), (cx, cy - q), (cx + h, cy + q)),
        "down": ((cx - h, cy - q), (cx, cy + q), (cx + h, cy - q)),
        "left": ((cx + q, cy - h), (cx - q, cy), (cx + q, cy + h)),
        "right": ((cx - q, cy - h), (cx + q, cy), (cx - q, cy + h)),
    }[direction]
    (ax, ay), (bx, by), (ex, ey) = points
    return any_of(segment(ax, ay, bx, by, width), segment(bx, by, ex, ey, width))


def shifted(shape, dx, dy=0):
    return lambda x, y: shape(x - dx, y - dy)


# ---- Pictures -----------------------------------------------------------------

def strip(frame_width, frame_height, frames, draw):
    """A strip of frames side by side; draw(canvas, index, offset) paints one."""
    canvas = Canvas(frame_width * frames, frame_height)
    for i in range(frames):
        draw(canvas, i, i * frame_width)
    return canvas


def caption_button(theme, glyph_of, close=False):
    size = 16
    backs = theme["close_back" if close else "caption_back"]
    glyphs = theme["close_glyph" if close else "glyph"]

    def draw(canvas, i, x):
        box = (x, 0, x + size, size)
        canvas.fill(shifted(rounded(0, 0, size, size, 3), x), backs[i], box)
        canvas.fill(shifted(glyph_of(size), x), glyphs[i], box)
    return strip(size, size, 4, draw)


def cross(size, margin=4.5, width=1.4):
    return any_of(segment(margin, margin, size - margin, size - margin, width),
                  segment(size - margin, margin, margin, size - margin, width))


def minus(size):
    return segment(4.5, size / 2 + 0.5, size - 4.5, size / 2 + 0.5, 1.4)


def square(size):
    return frame(4, 4, size - 4, size - 4, 1.3)


def scroll_grid(colours, cell, vertical):
    """The bar grid: thumbs are rounded in their caps, the track plain."""
    columns, rows = (4, 3) if vertical else (3, 4)
    canvas = Canvas(columns * cell, rows * cell)
    r = cell / 2 - 1
    for state in range(4):
        for part in range(3):
            col, row = (state, part) if vertical else (part, state)
            x0, y0 = col * cell, row * cell
            # Along the bar: the cap rounds towards the outside; across it the
            # thumb keeps a pixel free on each side.
            if vertical:
                def inside(x, y, x0=x0, y0=y0, part=part):
                    lx, ly = x - x0, y - y0
                    if abs(lx - cell / 2) > r:
                        return False
                    if part == 0 and ly < cell / 2:
                        return (lx - cell / 2) ** 2 + (ly - cell / 2) ** 2 <= r * r
                    if part == 2 and ly > cell / 2:
                        return (lx - cell / 2) ** 2 + (ly - cell / 2) ** 2 <= r * r
                    return True
            else:
                def inside(x, y, x0=x0, y0=y0, part=part):
                    lx, ly = x - x0, y - y0
                    if abs(ly - cell / 2) > r:
                        return False
                    if part == 0 and lx < cell / 2:
                        return (lx - cell / 2) ** 2 + (ly - cell / 2) ** 2 <= r * r
                    if part == 2 and lx > cell / 2:
                        return (lx - cell / 2) ** 2 + (ly - cell / 2) ** 2 <= r * r
                    return True
            canvas.fill(inside, colours[state], (x0, y0, x0 + cell, y0 + cell))
    return canvas


def arrow_button(colours, width, height, direction):
    def draw(canvas, i, x):
        size = min(width, height) - 3
        canvas.fill(shifted(chevron(width / 2, height / 2, size, direction, 1.4), x), colours[i],
                    (x, 0, x + width, height))
    return strip(width, height, 4, draw)


def glyph_button(theme, size, glyph):
    def draw(canvas, i, x):
        canvas.fill(shifted(glyph, x), theme["glyph"][i], (x, 0, x + size, size))
    return strip(size, size, 4, draw)


def lens(size):
    c = size * 0.42
    return any_of(ring(c, c, size * 0.26, 1.5), segment(c + size * 0.2, c + size * 0.2, size - 2.5, size - 2.5, 1.8))


def plus(size):
    m = size / 2
    return any_of(segment(5, m, size - 5, m, 1.5), segment(m, 5, m, size - 5, 1.5))


def tab_image(theme, width=80, height=25):
    def draw(canvas, i, x):
        box = (x, 0, x + width, height)
        canvas.fill(shifted(rounded(0, 1, width - 1, height + 3, 3), x), theme["tab_back"][i], box)
        if i == 2:
            canvas.fill(shifted(rounded(0, height - 2, width - 1, height, 0), x), theme["accent"], box)
    return strip(width, height, 3, draw)


def menu_back(theme, size=16):
    canvas = Canvas(size, size)
    canvas.fill(rounded(0, 0, size, size, 3), theme["menu_frame"])
    canvas.fill(rounded(1, 1, size - 1, size - 1, 2.5), theme["menu_back"])
    return canvas


def palette(size):
    """A painter's palette: a ring with three paint dots."""
    c = size / 2
    dots = [(c - 2.6, c - 1.8), (c + 0.2, c - 3.2), (c + 2.8, c - 1.2)]
    return any_of(ring(c, c + 0.5, size * 0.34, 1.3),
                  *[lambda x, y, dx=dx, dy=dy: (x - dx) ** 2 + (y - dy) ** 2 <= 1.1 ** 2 for dx, dy in dots])


def pictures(theme):
    return {
        "btn_close.png": caption_button(theme, cross, close=True),
        "bt_min.png": caption_button(theme, minus),
        "bt_max.png": caption_button(theme, square),
        "bt_skin.png": caption_button(theme, palette),
        "scroll_v_normal.png": scroll_grid(theme["scroll"], 10, True),
        "scroll_h_normal.png": scroll_grid(theme["scroll"], 10, False),
        "scroll_arrow_up.png": arrow_button(theme["arrow"], 10, 14, "up"),
        "scroll_arrow_down.png": arrow_button(theme["arrow"], 10, 14, "down"),
        "scroll_arrow_l.png": arrow_button(theme["arrow"], 14, 10, "left"),
        "scroll_arrow_r.png": arrow_button(theme["arrow"], 14, 10, "right"),
        "scroll_v_light.png": scroll_grid(theme["scroll_light"], 12, True),
        "scroll_arrow_up_light.png": arrow_button(theme["arrow_light"], 12, 14, "up"),
        "scroll_arrow_down_light.png": arrow_button(theme["arrow_light"], 12, 14, "down"),
        "icon_close.png": glyph_button(theme, 14, cross(14, 4, 1.3)),
        "bt_search.png": glyph_button(theme, 16, lens(16)),
        "move_previous.png": arrow_button(theme["glyph"], 16, 16, "left"),
        "move_behind.png": arrow_button(theme["glyph"], 16, 16, "right"),
        "tab_edit.png": tab_image(theme),
        "tab_icon_close.png": glyph_button(theme, 12, cross(12, 3.5, 1.2)),
        "tab_add.png": glyph_button(theme, 19, plus(19)),
        "menu_back.png": menu_back(theme),
    }


def main():
    for folder, theme in THEMES.items():
        drawn = pictures(theme)
        target = Path("res/ui/QX") / folder
        target.mkdir(parents=True, exist_ok=True)
        for name, canvas in drawn.items():
            (target / name).write_bytes(canvas.png())
        patch = Path("res/ui/Patch") / folder
        patch.mkdir(parents=True, exist_ok=True)
        for name in ("btn_close.png",):
            (patch / name).write_bytes(drawn[name].png())
    for name in COPIED:
        shutil.copyfile(Path("res/ui/QX/skins") / name, Path("res/ui/QX/skins_Light") / name)


if __name__ == "__main__":
    main()
