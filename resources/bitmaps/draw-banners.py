#!/usr/bin/env python3
"""Draws the banners of the About box (bitmap 391) and of the update check (bitmap 27009).

Each banner is 375 x 80 pixels at 24 bits per pixel: a band 63 pixels high that runs from a
deep blue at the top to a light blue, over a white foot. Its left 40 columns are plain, so the
dialogs can continue the band to their left edge with copies of column 1; to the right, light
arcs. Run it from anywhere; it writes AboutBanner.bmp and UpdateBanner.bmp next to itself.
"""

import math
import os
import struct

WIDTH = 375
HEIGHT = 80
BAND = 63
PLAIN = 40


def band_colour(y):
    t = y / (BAND - 1)
    top, bottom = (20, 50, 120), (120, 170, 230)
    return tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))


def draw(arc_centre):
    pixels = []
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            if y >= BAND:
                row.append((255, 255, 255))
                continue
            colour = band_colour(y)
            if x >= PLAIN:
                distance = math.hypot(x - arc_centre[0], y - arc_centre[1])
                if int(distance) % 24 < 3:
                    colour = tuple(min(255, c + 60) for c in colour)
            row.append(colour)
        pixels.append(row)
    return pixels


def write_bmp(path, pixels):
    stride = (WIDTH * 3 + 3) & ~3
    size = 54 + stride * HEIGHT
    with open(path, "wb") as out:
        out.write(struct.pack("<2sIHHI", b"BM", size, 0, 0, 54))
        out.write(struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, stride * HEIGHT, 2835, 2835, 0, 0))
        for row in reversed(pixels):
            data = b"".join(struct.pack("BBB", b, g, r) for r, g, b in row)
            out.write(data + b"\0" * (stride - WIDTH * 3))


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    write_bmp(os.path.join(here, "AboutBanner.bmp"), draw((300, 120)))
    write_bmp(os.path.join(here, "UpdateBanner.bmp"), draw((200, -40)))
