#!/usr/bin/env python3
"""Draws the banners of the About box (bitmap 391) and of the update check (bitmap 27009).

Each banner is 375 x 80 pixels at 24 bits per pixel: a band 63 pixels high that runs from a
deep blue at the top to a light blue, over a white foot. Its left 40 columns are plain, so the
dialogs can continue the band to their left edge with copies of column 1; to the right, light
arcs. Run it from anywhere; it writes AboutBanner.bmp and UpdateBanner.bmp next to itself.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from drawing import Canvas, write  # noqa: E402

WIDTH = 375
HEIGHT = 80
BAND = 63
PLAIN = 40


def band_colour(y):
    t = y / (BAND - 1)
    top, bottom = (20, 50, 120), (120, 170, 230)
    return tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))


def draw(arc_centre):
    canvas = Canvas(WIDTH, HEIGHT, (255, 255, 255))
    for y in range(BAND):
        for x in range(WIDTH):
            colour = band_colour(y)
            if x >= PLAIN:
                distance = math.hypot(x - arc_centre[0], y - arc_centre[1])
                if int(distance) % 24 < 3:
                    colour = tuple(min(255, c + 60) for c in colour)
            canvas.put(x, y, colour)
    return canvas


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    write(here, "AboutBanner.bmp", draw((300, 120)).bmp())
    write(here, "UpdateBanner.bmp", draw((200, -40)).bmp())
