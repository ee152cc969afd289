#!/usr/bin/env python3
"""Draws the splash picture, the drag cursors and the explorer root's image strips of
shell/resources.qrc.

Run it again after changing a picture here; the PNG files it writes are committed.
Plain Python (zlib only), so it needs nothing installed.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


class Canvas:
    def __init__(self, width, height, colour=(0, 0, 0, 0)):
        self.width, self.height = width, height
        self.pixels = [list(colour) for _ in range(width * height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y * self.width + x] = list(colour)

    def get(self, x, y):
        return self.pixels[y * self.width + x]

    def fill(self, inside, colour_at):
        for y in range(self.height):
            for x in range(self.width):
                if inside(x + 0.5, y + 0.5):
                    self.put(x, y, colour_at(x, y))

    def save(self, name):
        raw = b"".join(
            b"\x00" + bytes(c for p in self.pixels[y * self.width:(y + 1) * self.width] for c in p)
            for y in range(self.height))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                    + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def polygon(points):
    def inside(x, y):
        result = False
        for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
            if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
                result = not result
        return result
    return inside


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def rounded(x0, y0, x1, y1, r):
    def inside(x, y):
        if not rect(x0, y0, x1, y1)(x, y):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def splash():
    # The top-left pixel's colour becomes transparent when the splash shows, which
    # rounds the corners.
    c = Canvas(470, 194, (255, 0, 255, 255))
    top, bottom = (24, 52, 88), (40, 110, 130)

    def gradient(x, y):
        t = y / 193
        return [round(a + (b - a) * t) for a, b in zip(top, bottom)] + [255]
    c.fill(rounded(0, 0, 470, 194, 14), gradient)
    # Three voice-like waves across the upper half.
    for k, (amp, colour) in enumerate([(18, (120, 190, 210)), (12, (170, 215, 225)), (7, (230, 240, 240))]):
        for x in range(20, 450):
            y = 70 + amp * math.sin(x / (23 + 6 * k) + k) * math.sin(math.pi * (x - 20) / 430)
            for dy in (0, 1):
                c.put(x, round(y) + dy + 8 * k, colour + (255,))
    c.fill(rect(8, 150, 462, 151), lambda x, y: [200, 220, 230, 255])
    c.save("splash.png")


BLACK, WHITE = (0, 0, 0, 255), (255, 255, 255, 255)


def arrow(c):
    # The ordinary pointer, hot spot at 0,0.
    outline = [(0, 0), (0, 16), (4, 12), (7, 18), (9, 17), (6, 11), (11, 11)]
    c.fill(polygon(outline), lambda x, y: list(BLACK))
    inner = [(1, 2.5), (1, 13.6), (4.2, 10.4), (7.4, 16.6), (7.8, 16.4), (4.8, 10), (8.6, 10)]
    c.fill(polygon(inner), lambda x, y: list(WHITE))


def page(c, x, y):
    c.fill(rect(x, y, x + 11, y + 9), lambda *_: list(BLACK))
    c.fill(rect(x + 1, y + 1, x + 10, y + 8), lambda *_: list(WHITE))


def sign(c, plus):
    c.fill(rect(19, 19, 30, 30), lambda *_: list(BLACK))
    c.fill(rect(20, 20, 29, 29), lambda *_: list(WHITE))
    c.fill(rect(21, 24, 28, 25), lambda *_: list(BLACK))
    if plus:
        c.fill(rect(24, 21, 25, 28), lambda *_: list(BLACK))


def cursor(name, multi, plus):
    c = Canvas(32, 32)
    arrow(c)
    if multi:
        page(c, 9, 17)
    page(c, 6, 20)
    sign(c, plus)
    c.save(name)


def list_cursor(name, move):
    # A list page beside the arrow: a plus for adding to a list, an arrow for moving.
    c = Canvas(32, 32)
    arrow(c)
    c.fill(rect(12, 16, 26, 31), lambda *_: list(BLACK))
    c.fill(rect(13, 17, 25, 30), lambda *_: list(WHITE))
    for y in (20, 23, 26):
        c.fill(rect(15, y, 23, y + 1), lambda *_: list(BLACK))
    if move:
        c.fill(polygon([(24, 22), (31, 26), (24, 30)]), lambda *_: list(BLACK))
    else:
        c.fill(rect(26, 19, 31, 20), lambda *_: list(BLACK))
        c.fill(rect(28, 17, 29, 22), lambda *_: list(BLACK))
    c.save(name)


MAGENTA = (255, 0, 255, 255)
FOLDER, FOLDER_DARK = (230, 190, 80, 255), (150, 110, 30, 255)
PAPER, INK = (250, 250, 245, 255), (60, 60, 70, 255)
BLUE, GREEN = (60, 110, 190, 255), (70, 150, 90, 255)


def root_strip(name, size):
    """Eleven explorer images side by side, magenta where transparent: 0 and 7 a closed
    directory, 1 and 6 an open one, 2 the application, 3 a database, 4 data sources,
    5 a collection of lists, 8 a list, 9 a shortcut, 10 a search form."""
    s = size / 16
    c = Canvas(11 * size, size, MAGENTA)

    def box(i, x0, y0, x1, y1, colour):
        c.fill(rect(i * size + x0 * s, y0 * s, i * size + x1 * s, y1 * s), lambda *_: list(colour))

    def shape(i, points, colour):
        c.fill(polygon([(i * size + x * s, y * s) for x, y in points]), lambda *_: list(colour))

    def folder(i, open_):
        box(i, 1, 3, 7, 5, FOLDER_DARK)
        box(i, 1, 4, 15, 14, FOLDER_DARK)
        box(i, 2, 5, 14, 13, FOLDER)
        if open_:
            shape(i, [(3, 8), (16, 8), (14, 14), (1, 14)], FOLDER_DARK)
            shape(i, [(4, 9), (14.6, 9), (13.2, 13), (2.4, 13)], (245, 215, 120, 255))

    def page(i, x0, y0, lines=True):
        box(i, x0, y0, x0 + 9, y0 + 12, INK)
        box(i, x0 + 1, y0 + 1, x0 + 8, y0 + 11, PAPER)
        if lines:
            for k in range(3):
                box(i, x0 + 2, y0 + 3 + 2.5 * k, x0 + 7, y0 + 4 + 2.5 * k, INK)

    def cylinder(i, colour):
        box(i, 3, 3, 13, 13, colour)
        box(i, 3, 2, 13, 4, (200, 215, 235, 255))
        for y in (6, 9):
            box(i, 3, y, 13, y + 1, INK)

    folder(0, False)
    folder(1, True)
    box(2, 1, 2, 15, 14, INK)                     # the application: a window
    box(2, 2, 5, 14, 13, PAPER)
    box(2, 2, 3, 14, 4.5, BLUE)
    cylinder(3, BLUE)
    cylinder(4, GREEN)
    page(5, 6, 1)                                 # lists: pages on pages
    page(5, 3, 3)
    folder(6, True)
    folder(7, False)
    page(8, 3, 2)
    page(9, 3, 2)                                 # shortcut: a list with an arrow
    shape(9, [(8, 10), (15, 10), (15, 15), (13, 13), (10, 16), (9, 15), (12, 12)], INK)
    page(10, 2, 2)                                # search form: a page and a lens
    box(10, 9, 8, 14, 13, INK)
    box(10, 10, 9, 13, 12, (200, 225, 245, 255))
    shape(10, [(13, 12), (14, 12), (16, 15), (15, 16)], INK)
    c.save(name)


if __name__ == "__main__":
    splash()
    cursor("dragplus.png", False, True)
    cursor("dragminus.png", False, False)
    cursor("multidragplus.png", True, True)
    cursor("multidragminus.png", True, False)
    list_cursor("addcursor.png", False)
    list_cursor("movecursor.png", True)
    root_strip("smallexplorerroot.png", 16)
    root_strip("largeexplorerroot.png", 32)
