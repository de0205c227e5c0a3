#!/usr/bin/env python3
"""Draws tonewerk's toolbar icons and program icon.

    python3 data/icons/make_icons.py

writes the toolbar icons (RGBA PNG files, 16 x 16 in this folder and 24, 32, 40 and 48 pixels
square in the folders 24/ to 48/, for the editor's UI scales), and logo.png
(256 x 256), logo.ico (16, 24, 32, 48, 64 and 256 pixels, PNG-compressed entries) and the
desktop icon theme's program icon (hicolor/, 16 to 256 pixels and a scalable SVG) into the
data folder above it. Only Python's standard library is used.

Every picture is described with a few shapes in a 16 x 16 unit square (the logo in a
48 x 48 one) and rendered with 4 x 4 supersampling, so edges are smoothed and the same
description renders at any size. The style is shared by all icons: flat fills, a dark
outline one pixel wide, and one accent colour per kind of command (green for playback
and adding, red for removing, blue for information, the event-strip colours of the
piano roll for the event categories).
"""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.dirname(HERE)
SAMPLES = 4  # supersampling per pixel side

# Palette (red, green, blue).
INK = (40, 44, 52)           # outlines and dark details
WHITE = (255, 255, 255)
PAPER = (250, 250, 246)
GREY = (150, 156, 166)
LIGHT = (214, 218, 226)
GREEN = (46, 160, 67)
DARKGREEN = (26, 110, 44)
RED = (210, 48, 44)
BLUE = (44, 110, 210)
NAVY = (30, 64, 140)
YELLOW = (244, 196, 48)
ORANGE = (240, 140, 30)
BROWN = (150, 100, 50)
# The label colours of the event strip, so an icon matches its labels in the piano roll.
TEXT_RED = (220, 0, 0)
LYRIC_GREEN = (0, 128, 0)
MARKER_BLUE = (0, 0, 230)
CUE_OLIVE = (128, 128, 0)
OTHER_PURPLE = (128, 0, 128)


# ---------------------------------------------------------------------------
# Shapes: a test "is the point (x, y) inside?" in picture units, with a bounding box
# (x0, y0, x1, y1) outside of which the test is never true.

class Shape:
    def __init__(self, test, bbox):
        self.test = test
        self.bbox = bbox

    def __call__(self, x, y):
        return self.test(x, y)


def _box_union(boxes):
    return (min(b[0] for b in boxes), min(b[1] for b in boxes),
            max(b[2] for b in boxes), max(b[3] for b in boxes))


def rect(x0, y0, x1, y1):
    return Shape(lambda x, y: x0 <= x <= x1 and y0 <= y <= y1, (x0, y0, x1, y1))


def ellipse(cx, cy, rx, ry, angle=0.0):
    c, s = math.cos(math.radians(angle)), math.sin(math.radians(angle))

    def inside(x, y):
        dx, dy = x - cx, y - cy
        u, v = dx * c + dy * s, -dx * s + dy * c
        return (u / rx) ** 2 + (v / ry) ** 2 <= 1.0
    r = max(rx, ry)
    return Shape(inside, (cx - r, cy - r, cx + r, cy + r))


def circle(cx, cy, r):
    return ellipse(cx, cy, r, r)


def polygon(points):
    pts = list(points)

    def inside(x, y):
        hit = False
        j = len(pts) - 1
        for i in range(len(pts)):
            xi, yi = pts[i]
            xj, yj = pts[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return Shape(inside, (min(p[0] for p in pts), min(p[1] for p in pts),
                          max(p[0] for p in pts), max(p[1] for p in pts)))


def segment(x0, y0, x1, y1, width):
    """A stroke with round ends."""
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy or 1e-9
    half = width / 2.0

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        px, py = x0 + t * dx - x, y0 + t * dy - y
        return px * px + py * py <= half * half
    return Shape(inside, (min(x0, x1) - half, min(y0, y1) - half,
                          max(x0, x1) + half, max(y0, y1) + half))


def arc(cx, cy, r, width, start, end):
    """A circular stroke from angle start to end (degrees, counter-clockwise, y up)."""
    half = width / 2.0

    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if abs(d - r) > half:
            return False
        a = math.degrees(math.atan2(cy - y, x - cx)) % 360.0
        lo, hi = start % 360.0, end % 360.0
        return lo <= a <= hi if lo <= hi else a >= lo or a <= hi
    R = r + half
    return Shape(inside, (cx - R, cy - R, cx + R, cy + R))


def union(*shapes):
    return Shape(lambda x, y: any(s.test(x, y) for s in shapes),
                 _box_union([s.bbox for s in shapes]))


def minus(shape, *holes):
    return Shape(lambda x, y: shape.test(x, y) and not any(h.test(x, y) for h in holes), shape.bbox)


def polyline(points, width):
    return union(*[segment(a[0], a[1], b[0], b[1], width) for a, b in zip(points, points[1:])])


def rounded(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        dx = max(x0 + r - x, 0.0, x - (x1 - r))
        dy = max(y0 + r - y, 0.0, y - (y1 - r))
        return dx * dx + dy * dy <= r * r
    return Shape(inside, (x0, y0, x1, y1))


# A 3 x 5 pixel font for the few characters the icons show.
GLYPHS = {
    "0": ["###", "#.#", "#.#", "#.#", "###"],
    "1": [".#.", "##.", ".#.", ".#.", "###"],
    "2": ["##.", "..#", ".#.", "#..", "###"],
    "+": ["...", ".#.", "###", ".#.", "..."],
    "-": ["...", "...", "###", "...", "..."],
    "#": ["#.#", "###", "#.#", "###", "#.#"],
    "T": ["###", ".#.", ".#.", ".#.", ".#."],
    "A": [".#.", "#.#", "###", "#.#", "#.#"],
    "C": [".##", "#..", "#..", "#..", ".##"],
    "x": ["...", "#.#", ".#.", "#.#", "..."],
    "F": ["###", "#..", "##.", "#..", "#.."],
    "?": ["##.", "..#", ".#.", "...", ".#."],
}


def text(x, y, string, scale=1.0):
    """Pixel-font text with its top left corner at (x, y)."""
    parts = []
    for i, ch in enumerate(string):
        rows = GLYPHS[ch]
        for r, row in enumerate(rows):
            for c, cell in enumerate(row):
                if cell == "#":
                    gx = x + (i * 4 + c) * scale
                    gy = y + r * scale
                    parts.append(rect(gx, gy, gx + scale - 1e-6, gy + scale - 1e-6))
    return union(*parts)


# ---------------------------------------------------------------------------
# Canvas

class Canvas:
    def __init__(self, size, units=16):
        self.size = size
        self.scale = units / float(size)
        self.px = [[(0.0, 0.0, 0.0, 0.0)] * size for _ in range(size)]  # premultiplied

    def fill(self, shape, colour, opacity=1.0):
        n = SAMPLES
        k = self.scale
        x0, y0, x1, y1 = shape.bbox
        i0, j0 = max(0, int(math.floor(x0 / k))), max(0, int(math.floor(y0 / k)))
        i1, j1 = min(self.size, int(math.ceil(x1 / k)) + 1), min(self.size, int(math.ceil(y1 / k)) + 1)
        # On large renderings a pixel is much smaller than any detail: a pixel whose
        # corners and centre agree is taken as wholly inside or outside.
        adaptive = k < 0.3
        test = shape.test
        for j in range(j0, j1):
            for i in range(i0, i1):
                hits = -1
                if adaptive:
                    probes = (test(i * k, j * k), test((i + 1) * k, j * k), test(i * k, (j + 1) * k),
                              test((i + 1) * k, (j + 1) * k), test((i + 0.5) * k, (j + 0.5) * k))
                    if all(probes):
                        hits = n * n
                    elif not any(probes):
                        hits = 0
                if hits < 0:
                    hits = 0
                    for sy in range(n):
                        y = (j + (sy + 0.5) / n) * k
                        for sx in range(n):
                            if test((i + (sx + 0.5) / n) * k, y):
                                hits += 1
                if hits:
                    a = opacity * hits / float(n * n)
                    r, g, b, da = self.px[j][i]
                    q = 1.0 - a
                    self.px[j][i] = (colour[0] / 255.0 * a + r * q, colour[1] / 255.0 * a + g * q,
                                     colour[2] / 255.0 * a + b * q, a + da * q)

    def outlined(self, shape, colour, width=1.0, outline=INK):
        """Fills a shape and draws its outline: the shape grown by the outline width,
        filled in the outline colour first, then the shape itself on top."""
        self.fill(grow(shape, width * 0.5), outline)
        self.fill(shrink(shape, width * 0.5), colour)

    def rgba(self):
        rows = []
        for row in self.px:
            out = bytearray()
            for r, g, b, a in row:
                if a <= 0.0:
                    out += b"\0\0\0\0"
                else:
                    out += bytes((min(255, int(round(r / a * 255))), min(255, int(round(g / a * 255))),
                                  min(255, int(round(b / a * 255))), min(255, int(round(a * 255)))))
            rows.append(bytes(out))
        return rows


def _offsets(d):
    return [(d * math.cos(k * math.pi / 8), d * math.sin(k * math.pi / 8)) for k in range(16)]


def grow(shape, d):
    """The shape widened by d units in every direction (tested at 16 points around)."""
    offsets, test = _offsets(d), shape.test
    x0, y0, x1, y1 = shape.bbox
    return Shape(lambda x, y: test(x, y) or any(test(x + ox, y + oy) for ox, oy in offsets),
                 (x0 - d, y0 - d, x1 + d, y1 + d))


def shrink(shape, d):
    """The shape narrowed by d units on every side."""
    offsets, test = _offsets(d), shape.test
    return Shape(lambda x, y: test(x, y) and all(test(x + ox, y + oy) for ox, oy in offsets),
                 shape.bbox)


def png_bytes(rows):
    def chunk(kind, payload):
        return (struct.pack(">I", len(payload)) + kind + payload
                + struct.pack(">I", zlib.crc32(kind + payload) & 0xFFFFFFFF))
    height, width = len(rows), len(rows[0]) // 4
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def ico_bytes(images):
    """images: list of (size, png bytes). PNG-compressed ICO entries."""
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, blobs = b"", b""
    for size, blob in images:
        dim = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(blob), offset)
        blobs += blob
        offset += len(blob)
    return header + entries + blobs


# ---------------------------------------------------------------------------
# Reusable parts of pictures (16 x 16 units).

def page(c, x0=3, y0=1, x1=13, y1=15, fold=4):
    body = polygon([(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)])
    c.outlined(body, PAPER)
    c.fill(polygon([(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)]), LIGHT)
    c.fill(polyline([(x1 - fold, y0 + 0.5), (x1 - fold, y0 + fold), (x1 - 0.5, y0 + fold)], 1.0), INK)


def lines_on(c, x0, x1, ys, colour=GREY):
    for y in ys:
        c.fill(rect(x0, y, x1, y + 1), colour)


def floppy(c, x0=1.5, y0=1.5, x1=14.5, y1=14.5):
    body = polygon([(x0, y0), (x1 - 2, y0), (x1, y0 + 2), (x1, y1), (x0, y1)])
    c.outlined(body, BLUE)
    c.fill(rect(x0 + 2.5, y0 + 0.5, x1 - 3.5, y0 + 4.5), LIGHT)      # shutter
    c.fill(rect(x1 - 6, y0 + 1.2, x1 - 4.6, y0 + 3.8), INK)
    c.outlined(rect(x0 + 2.5, y1 - 6, x1 - 2.5, y1 - 0.6), PAPER)   # label


def triangle_right(x0, y0, x1, y1):
    return polygon([(x0, y0), (x1, (y0 + y1) / 2.0), (x0, y1)])


def triangle_left(x0, y0, x1, y1):
    return polygon([(x1, y0), (x0, (y0 + y1) / 2.0), (x1, y1)])


def plus_badge(c, cx=11.5, cy=11.5, colour=GREEN):
    c.outlined(circle(cx, cy, 3.9), colour)
    c.fill(rect(cx - 2, cy - 0.5, cx + 2, cy + 0.5), WHITE)
    c.fill(rect(cx - 0.5, cy - 2, cx + 0.5, cy + 2), WHITE)


def minus_badge(c, cx=11.5, cy=11.5, colour=RED):
    c.outlined(circle(cx, cy, 3.9), colour)
    c.fill(rect(cx - 2, cy - 0.5, cx + 2, cy + 0.5), WHITE)


def track_lanes(c):
    """Two track lanes with note bars, the picture of a track."""
    c.outlined(rect(1.5, 2.5, 14.5, 6.5), LIGHT)
    c.fill(rect(3, 4, 7, 5), BLUE)
    c.fill(rect(8, 3.5, 12, 4.5), BLUE)
    c.outlined(rect(1.5, 8.5, 8.5, 12.5), LIGHT)
    c.fill(rect(3, 10, 6.5, 11), BLUE)


def note_head(cx, cy, hollow=False, rx=3.0, ry=2.1):
    head = ellipse(cx, cy, rx, ry, 25)
    if hollow:
        return minus(head, ellipse(cx, cy, rx * 0.7, ry * 0.45, 25))
    return head


def music_note(c, flags, hollow=False, stem=True, colour=INK):
    """A note of the given kind: head at the bottom left, stem up, flags to the right."""
    cx, cy = 5.6, 12.5
    c.fill(note_head(cx, cy, hollow), colour)
    if stem:
        sx = 8.5
        c.fill(rect(sx - 0.5, 1, sx + 0.5, cy - 0.3), colour)
        step = 2.5 if flags < 4 else 2.2
        for k in range(flags):
            y = 1.0 + k * step
            c.fill(polyline([(sx, y + 0.5), (sx + 3.0, y + 2.2), (sx + 3.8, y + 4.0)], 1.2), colour)


def tag(c, colour):
    """A name tag, the picture of a name."""
    shape = polygon([(1.5, 3.5), (10.5, 3.5), (15, 8), (10.5, 12.5), (1.5, 12.5)])
    c.outlined(shape, colour)
    c.fill(circle(11, 8, 1.0), INK)


def arrow_up(x, top, bottom, head=3.0, shaft=1.0):
    return union(polygon([(x - head, top + head), (x, top), (x + head, top + head)]),
                 rect(x - shaft, top + head - 0.2, x + shaft, bottom))


def arrow_down(x, top, bottom, head=3.0, shaft=1.0):
    return union(polygon([(x - head, bottom - head), (x, bottom), (x + head, bottom - head)]),
                 rect(x - shaft, top, x + shaft, bottom - head + 0.2))


def transpose(c, up, octave):
    colour = GREEN if up else RED
    shape = arrow_up(5.5, 1.5, 14.5, 4.0, 1.5) if up else arrow_down(5.5, 1.5, 14.5, 4.0, 1.5)
    c.outlined(shape, colour)
    c.fill(text(9 if octave else 11, 7 if up else 4, "12" if octave else "1"), INK)


# ---------------------------------------------------------------------------
# The 49 toolbar icons, in button-id order (the names match buttons.txt).

def icon_new(c):
    page(c, 2, 1, 12, 15)
    plus_badge(c)


def icon_open(c):
    back = polygon([(1.5, 3.5), (6, 3.5), (7.5, 5), (13.5, 5), (13.5, 13.5), (1.5, 13.5)])
    c.outlined(back, (222, 160, 40))
    front = polygon([(3.5, 7.5), (15, 7.5), (13, 13.5), (1.5, 13.5)])
    c.outlined(front, YELLOW)


def icon_save(c):
    floppy(c)


def icon_saveas(c):
    floppy(c, 1.5, 1.5, 12.5, 12.5)
    pencil = polygon([(9.2, 14.2), (9.7, 11.6), (14.2, 7.1), (16, 8.9), (11.5, 13.4)])
    c.outlined(pencil, ORANGE)
    c.fill(polygon([(9.2, 14.2), (9.5, 12.6), (10.8, 13.9)]), INK)


def icon_play(c):
    c.outlined(triangle_right(3.5, 2, 13.5, 14), GREEN)


def icon_rewind(c):
    c.outlined(rect(1.8, 3, 3.6, 13), INK, outline=INK)
    c.outlined(triangle_left(3.6, 3, 9, 13), GREEN)
    c.outlined(triangle_left(8.6, 3, 14.3, 13), GREEN)


def icon_pause(c):
    c.outlined(rect(3.5, 2.5, 6.5, 13.5), BLUE)
    c.outlined(rect(9.5, 2.5, 12.5, 13.5), BLUE)


def icon_toend(c):
    c.outlined(triangle_right(1.7, 3, 7.4, 13), GREEN)
    c.outlined(triangle_right(7, 3, 12.4, 13), GREEN)
    c.outlined(rect(12.4, 3, 14.2, 13), INK, outline=INK)


def icon_stop(c):
    c.outlined(rect(3, 3, 13, 13), RED)


def speaker(c, colour=LIGHT):
    c.outlined(polygon([(1.5, 6), (4.5, 6), (8.5, 2.5), (8.5, 13.5), (4.5, 10), (1.5, 10)]), colour)


def icon_mute(c):
    speaker(c)
    c.fill(segment(10.5, 5.5, 14.5, 10.5, 1.6), RED)
    c.fill(segment(10.5, 10.5, 14.5, 5.5, 1.6), RED)


def icon_solo(c):
    # Headphones: listening to one track alone.
    c.fill(arc(8, 9, 5.6, 1.5, 0, 180), INK)
    c.outlined(rounded(1.5, 8.5, 5, 14.5, 1.2), YELLOW)
    c.outlined(rounded(11, 8.5, 14.5, 14.5, 1.2), YELLOW)


def icon_loop(c):
    c.fill(arc(8, 8, 5, 2.0, 20, 160), BLUE)
    c.fill(arc(8, 8, 5, 2.0, 200, 340), BLUE)
    c.fill(polygon([(1.0, 6.0), (5.6, 6.0), (3.0, 9.5)]), BLUE)
    c.fill(polygon([(15.0, 10.0), (10.4, 10.0), (13.0, 6.5)]), BLUE)


def icon_addtrack(c):
    track_lanes(c)
    plus_badge(c)


def icon_removetrack(c):
    track_lanes(c)
    minus_badge(c)


def icon_copyright(c):
    c.outlined(circle(8, 8, 6.5), PAPER)
    c.fill(arc(8, 8, 3.2, 1.6, 45, 315), INK)


def icon_trackname(c):
    tag(c, YELLOW)
    c.fill(text(3, 6, "A"), INK)


def icon_tracknumber(c):
    c.outlined(rounded(1.5, 1.5, 14.5, 14.5, 2), LIGHT)
    c.fill(union(rect(5, 3.5, 6.4, 12.5), rect(9.6, 3.5, 11, 12.5),
                 rect(3.5, 5.6, 12.5, 7), rect(3.5, 9, 12.5, 10.4)), INK)


def icon_instrumentname(c):
    tag(c, (160, 210, 250))
    # a note drawn pixel by pixel, to stay sharp at this size
    c.fill(union(rect(3, 9, 6, 11), rect(4, 8, 6, 9), rect(5, 5, 6, 9), rect(6, 5, 7, 6),
                 rect(7, 6, 8, 8)), INK)


def icon_help(c):
    c.outlined(circle(8, 8, 6.5), BLUE)
    c.fill(arc(8, 6, 2.3, 1.7, -60, 180), WHITE)
    c.fill(rect(7.15, 7.6, 8.85, 9.8), WHITE)
    c.fill(circle(8, 11.9, 1.05), WHITE)


def icon_about(c):
    c.outlined(circle(8, 8, 6.5), BLUE)
    c.fill(circle(8, 4.6, 1.1), WHITE)
    c.fill(rect(7.1, 6.8, 8.9, 12), WHITE)
    c.fill(rect(6.2, 11, 9.8, 12.2), WHITE)


def icon_manual(c):
    c.outlined(polygon([(1.5, 3), (7.5, 2), (8, 3), (8.5, 2), (14.5, 3), (14.5, 14), (8.5, 13.2),
                        (8, 14), (7.5, 13.2), (1.5, 14)]), BLUE)
    c.fill(polygon([(2.8, 3.8), (7.4, 3.1), (7.4, 12.2), (2.8, 12.8)]), PAPER)
    c.fill(polygon([(8.6, 3.1), (13.2, 3.8), (13.2, 12.8), (8.6, 12.2)]), PAPER)
    for y in (5.2, 7.2, 9.2):
        c.fill(rect(3.6, y, 6.6, y + 0.7), GREY)
        c.fill(rect(9.4, y, 12.4, y + 0.7), GREY)


def icon_cut(c):
    c.outlined(polygon([(4, 1), (5, 1), (10.6, 10.2), (9.4, 11)]), LIGHT)
    c.outlined(polygon([(12, 1), (11, 1), (5.4, 10.2), (6.6, 11)]), LIGHT)
    for cx in (4.2, 11.8):
        c.outlined(minus(circle(cx, 12, 2.8), circle(cx, 12, 1.3)), RED)


def icon_copy(c):
    page(c, 1.5, 1.5, 10.5, 11.5, 3)
    lines_on(c, 3.5, 7, (6, 8))
    page(c, 5.5, 4.5, 14.5, 14.5, 3)
    lines_on(c, 7.5, 12.5, (9, 11, 13))


def icon_paste(c):
    c.outlined(rounded(1.5, 2.5, 12.5, 14.5, 1), BROWN)
    c.outlined(rect(4.5, 1.5, 9.5, 4), LIGHT)
    page(c, 6.5, 6.5, 14.5, 15, 2.5)
    lines_on(c, 8.2, 12.8, (10, 12))


def icon_delete(c):
    c.outlined(union(segment(3.5, 3.5, 12.5, 12.5, 2.8), segment(12.5, 3.5, 3.5, 12.5, 2.8)), RED)


def icon_selectall(c):
    for x0, y0, x1 in ((3, 4, 8), (6, 7.5, 12), (4, 11, 9.5)):
        c.fill(rect(x0, y0, x1, y0 + 1.8), BLUE)
    # dashed frame
    for k in range(0, 14, 3):
        c.fill(rect(1 + k, 1, min(3 + k, 15), 1.9), INK)
        c.fill(rect(1 + k, 14.1, min(3 + k, 15), 15), INK)
        c.fill(rect(1, 1 + k, 1.9, min(3 + k, 15)), INK)
        c.fill(rect(14.1, 1 + k, 15, min(3 + k, 15)), INK)


def icon_semitoneup(c):
    transpose(c, True, False)


def icon_semitonedown(c):
    transpose(c, False, False)


def icon_octaveup(c):
    transpose(c, True, True)


def icon_octavedown(c):
    transpose(c, False, True)


def icon_pointer(c):
    c.outlined(polygon([(3.5, 1.5), (12.5, 10.2), (8.6, 10.4), (11, 14.6), (9, 15.4), (6.8, 11.2),
                        (3.5, 14)]), WHITE)


def icon_note8(c):
    # Breve: a hollow head between two pairs of bars.
    c.fill(minus(ellipse(8, 8, 3.4, 2.6), ellipse(8, 8, 1.4, 2.2, 60)), INK)
    for x in (1, 3, 12, 14):
        c.fill(rect(x, 4, x + 1, 12), INK)


def icon_note4(c):
    c.fill(minus(ellipse(8, 8, 5.0, 3.4), ellipse(8, 8, 1.9, 3.0, 60)), INK)


def icon_note2(c):
    music_note(c, 0, hollow=True)


def icon_note1(c):
    music_note(c, 0)


def icon_note1_2(c):
    music_note(c, 1)


def icon_note1_4(c):
    music_note(c, 2)


def icon_note1_8(c):
    music_note(c, 3)


def icon_note1_16(c):
    music_note(c, 4)


def icon_program(c):
    # A small keyboard: program change (which instrument plays).
    c.outlined(rect(1.5, 2.5, 14.5, 13.5), WHITE)
    for x in (6, 10):
        c.fill(rect(x, 3, x + 1, 13), INK)
    for x in (5, 9):
        c.fill(rect(x, 3, x + 3, 9), INK)


def icon_tempo(c):
    # Metronome.
    c.outlined(polygon([(5.5, 1.5), (10.5, 1.5), (13.5, 14.5), (2.5, 14.5)]), (196, 150, 90))
    c.fill(rect(4, 11, 12, 12), INK)
    c.fill(segment(8, 11, 11.8, 3, 1.2), INK)
    c.fill(rect(10.2, 5.2, 12.2, 6.8), INK)


def icon_text(c):
    c.fill(union(rect(2.5, 2, 13.5, 4.2), rect(6.9, 2, 9.1, 14), rect(5.2, 12.4, 10.8, 14),
                 rect(2.5, 2, 3.8, 5.5), rect(12.2, 2, 13.5, 5.5)), TEXT_RED)


def icon_lyric(c):
    # Speech bubble with a note: words that are sung.
    c.outlined(union(ellipse(8, 7, 6.6, 5.2), polygon([(3.5, 10), (2, 15), (7.5, 11.5)])), WHITE,
               outline=LYRIC_GREEN)
    c.fill(note_head(6.8, 9.2, rx=1.6, ry=1.1), LYRIC_GREEN)
    c.fill(rect(7.8, 3.4, 8.6, 9), LYRIC_GREEN)
    c.fill(polyline([(8.2, 3.6), (10.6, 5.2)], 1.1), LYRIC_GREEN)


def icon_marker(c):
    c.fill(rect(2.5, 1.5, 4, 15), INK)
    c.outlined(polygon([(4, 2), (13.5, 2), (11, 5.5), (13.5, 9), (4, 9)]), MARKER_BLUE)


def icon_cue(c):
    # Clapperboard.
    c.outlined(rect(1.5, 6.5, 14.5, 14.5), CUE_OLIVE)
    c.outlined(polygon([(1.5, 6.5), (1.1, 3.2), (13.9, 1.3), (14.5, 4.6)]), WHITE)
    for x in (4.2, 8.0, 11.8):
        c.fill(polygon([(x, 2.9), (x + 1.6, 2.6), (x + 0.4, 5.7), (x - 1.2, 6.0)]), INK)


def icon_other(c):
    c.outlined(rounded(1.5, 3.5, 14.5, 12.5, 2), OTHER_PURPLE)
    for x in (4.5, 8, 11.5):
        c.fill(circle(x, 8, 1.3), WHITE)


def icon_filter(c):
    c.outlined(polygon([(1.5, 2), (14.5, 2), (9.5, 8.5), (9.5, 13), (6.5, 15), (6.5, 8.5)]), (120, 170, 230))


def icon_decoder(c):
    page(c, 1.5, 1, 11.5, 14, 3)
    c.fill(text(3, 3, "F0"), BLUE)
    lines_on(c, 3, 9, (10, 12))
    c.outlined(minus(circle(10.5, 9.5, 3.4), circle(10.5, 9.5, 2.0)), INK)
    c.fill(circle(10.5, 9.5, 2.0), (210, 230, 250), 0.8)
    c.fill(segment(12.8, 12, 15, 14.8, 2.0), INK)


def icon_quantize(c):
    # Notes pulled onto the lines of the grid.
    for x in (2, 7, 12):
        c.fill(rect(x, 0.5, x + 1, 15.5), GREY)
    c.outlined(rect(2.5, 1.5, 7.5, 4.5), BLUE)
    c.outlined(rect(7.5, 11.5, 12.5, 14.5), BLUE)
    c.fill(union(rect(10.5, 7, 15.5, 9), polygon([(7.5, 8), (11, 5), (11, 11)])), GREEN)


def icon_tracklist(c):
    # Rows of a list, each with a colour swatch.
    for y, colour in ((2, BLUE), (7, GREEN), (12, ORANGE)):
        c.fill(rect(1.5, y, 4.5, y + 3), colour)
        c.fill(rect(6, y + 1, 14.5, y + 2), INK)


def icon_othertracks(c):
    # Pale notes of other tracks behind the notes of the current one.
    c.fill(rect(1, 3, 9, 6), LIGHT)
    c.fill(rect(6, 10, 15, 13), LIGHT)
    c.outlined(rect(3.5, 6.5, 11.5, 9.5), BLUE)


def icon_overview(c):
    # Thin rows of the whole song, with the visible part framed.
    for y, x0, x1 in ((3, 1, 9), (6, 4, 15), (9, 1, 6), (12, 7, 14)):
        c.fill(rect(x0, y, x1, y + 1.5), GREY)
    c.fill(minus(rect(5, 1, 11, 15), rect(6.2, 2.2, 9.8, 13.8)), RED)


def icon_record(c):
    c.outlined(circle(8, 8, 5.5), RED)


def icon_thru(c):
    # A key pressed and its sound going on at once.
    c.fill(segment(1.5, 8, 12, 8, 1.6), INK)
    c.fill(polygon([(10, 4.5), (14.8, 8), (10, 11.5)]), GREEN)
    c.outlined(rect(1.5, 2.5, 4.5, 13.5), PAPER)


def icon_metronome(c):
    c.outlined(polygon([(5.5, 1.5), (10.5, 1.5), (13.5, 14.5), (2.5, 14.5)]), BROWN)
    c.fill(segment(8, 12, 11.5, 3.5, 1.2), INK)
    c.fill(circle(10.2, 6.5, 1.3), YELLOW)


def icon_stepinput(c):
    # Notes laid one after the other, each a step further.
    c.outlined(rect(1.5, 10.5, 5.5, 13.5), BLUE)
    c.outlined(rect(6, 6.5, 10, 9.5), BLUE)
    c.fill(union(rect(10.5, 3, 13, 4), polygon([(12.5, 1.2), (15.5, 3.5), (12.5, 5.8)])), GREEN)


ICONS = [
    ("new", icon_new), ("open", icon_open), ("save", icon_save), ("saveas", icon_saveas),
    ("play", icon_play), ("rewind", icon_rewind), ("pause", icon_pause), ("toend", icon_toend),
    ("stop", icon_stop), ("mute", icon_mute), ("solo", icon_solo), ("loop", icon_loop),
    ("addtrack", icon_addtrack), ("removetrack", icon_removetrack),
    ("copyright", icon_copyright), ("trackname", icon_trackname),
    ("tracknumber", icon_tracknumber), ("instrumentname", icon_instrumentname),
    ("help", icon_help), ("about", icon_about), ("manual", icon_manual),
    ("cut", icon_cut), ("copy", icon_copy), ("paste", icon_paste), ("delete", icon_delete),
    ("selectall", icon_selectall),
    ("semitoneup", icon_semitoneup), ("semitonedown", icon_semitonedown),
    ("octaveup", icon_octaveup), ("octavedown", icon_octavedown),
    ("pointer", icon_pointer), ("note8", icon_note8), ("note4", icon_note4),
    ("note2", icon_note2), ("note1", icon_note1), ("note1-2", icon_note1_2),
    ("note1-4", icon_note1_4), ("note1-8", icon_note1_8), ("note1-16", icon_note1_16),
    ("program", icon_program), ("tempo", icon_tempo), ("text", icon_text),
    ("lyric", icon_lyric), ("marker", icon_marker), ("cue", icon_cue), ("other", icon_other),
    ("filter", icon_filter), ("decoder", icon_decoder), ("quantize", icon_quantize),
    ("tracklist", icon_tracklist), ("othertracks", icon_othertracks), ("overview", icon_overview),
    ("record", icon_record), ("thru", icon_thru), ("metronome", icon_metronome), ("stepinput", icon_stepinput),
]


# ---------------------------------------------------------------------------
# Program icon (48 x 48 units): a piano roll on a blue tile, a keyboard column
# at the left and three note bars.

def logo_parts():
    """The logo as rounded rectangles, bottom first: (x0, y0, x1, y1, corner radius, fill,
    outline width, outline colour); the outline is centred on the edge, as in SVG."""
    # Coordinates are multiples of 3 where possible, so edges fall on pixel
    # boundaries at 16 and 32 pixels.
    parts = [(1.5, 1.5, 46.5, 46.5, 9, (36, 88, 170), 3.0, (20, 44, 96))]
    # keyboard column, lowest key at the bottom
    parts.append((6, 6, 18, 42, 1.5, WHITE, 0, None))
    # six white keys, C at the bottom to A at the top, 6 units each
    for y in (12, 18, 24, 30, 36):
        parts.append((6, y - 0.5, 18, y + 0.5, 0, (90, 100, 120), 0, None))
    for y in (12, 18, 30, 36):  # G#, F#, D#, C#; none between E and F
        parts.append((6, y - 2, 13, y + 2, 0.8, INK, 0, None))
    # note bars
    amber, coral = (255, 190, 50), (255, 120, 60)
    parts.append((21, 9, 33, 15, 1.5, amber, 1.5, INK))
    parts.append((27, 21, 42, 27, 1.5, amber, 1.5, INK))
    parts.append((21, 33, 36, 39, 1.5, coral, 1.5, INK))
    return parts


def draw_logo(c):
    for x0, y0, x1, y1, r, colour, width, outline in logo_parts():
        shape = rounded(x0, y0, x1, y1, r) if r > 0 else rect(x0, y0, x1, y1)
        if width > 0:
            c.outlined(shape, colour, width=width, outline=outline)
        else:
            c.fill(shape, colour)


def logo_svg():
    """The logo as a scalable picture, from the same parts as the rendered sizes."""
    def colour(rgb):
        return "#%02x%02x%02x" % rgb

    def number(v):
        return ("%g" % v)

    lines = ['<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">']
    for x0, y0, x1, y1, r, fill, width, outline in logo_parts():
        attrs = 'x="%s" y="%s" width="%s" height="%s"' % (number(x0), number(y0), number(x1 - x0), number(y1 - y0))
        if r > 0:
            attrs += ' rx="%s"' % number(r)
        attrs += ' fill="%s"' % colour(fill)
        if width > 0:
            attrs += ' stroke="%s" stroke-width="%s"' % (colour(outline), number(width))
        lines.append("  <rect %s/>" % attrs)
    lines.append("</svg>")
    return "\n".join(lines) + "\n"


def render_logo(size):
    c = Canvas(size, 48)
    draw_logo(c)
    return png_bytes(c.rgba())


# The pixel sizes of the toolbar icons: the editor takes the smallest at or above its UI scale's.
TOOLBAR_SIZES = (16, 24, 32, 40, 48)


def main():
    # Each toolbar icon is drawn at every size a UI scale asks for (16 pixels at 100 %, up to 48
    # at 300 %), never stretched: 16 pixels here, the others in a folder named by their size.
    for size in TOOLBAR_SIZES:
        folder = HERE if size == 16 else os.path.join(HERE, str(size))
        os.makedirs(folder, exist_ok=True)
        for name, draw in ICONS:
            c = Canvas(size)
            draw(c)
            with open(os.path.join(folder, name + ".png"), "wb") as f:
                f.write(png_bytes(c.rgba()))
    sizes = (16, 24, 32, 48, 64, 128, 256)
    images = [(s, render_logo(s)) for s in sizes]
    with open(os.path.join(DATA, "logo.ico"), "wb") as f:
        f.write(ico_bytes([image for image in images if image[0] != 128]))
    with open(os.path.join(DATA, "logo.png"), "wb") as f:
        f.write(images[-1][1])
    # The desktop's icon theme: every size drawn for itself, and the scalable picture.
    theme = os.path.join(DATA, "hicolor")
    for size, png in images:
        folder = os.path.join(theme, "%dx%d" % (size, size), "apps")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "tonewerk.png"), "wb") as f:
            f.write(png)
    folder = os.path.join(theme, "scalable", "apps")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "tonewerk.svg"), "w") as f:
        f.write(logo_svg())
    print("wrote %d icons at %d sizes, logo.ico, logo.png and the icon theme's sizes" % (len(ICONS), len(TOOLBAR_SIZES)))


if __name__ == "__main__":
    main()
