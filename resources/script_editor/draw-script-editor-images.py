#!/usr/bin/env python3
"""Draws the script editor's own images as PNG files:

- Program.png, icon 128: the program's icon (a script page with a data wave), 32 x 32 with
  transparency, shown as the script editor's window icon;
- Categories.bmp, bitmap 181: the library tree's images, two 17 x 16 images side by side (a closed
  and an open folder) at 24 bits per pixel on white, which the tree takes as transparent.

Run it from anywhere; it writes the files next to itself.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from drawing import Canvas, write  # noqa: E402

WHITE = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)


def program_icon():
    canvas = Canvas(32, 32, CLEAR)
    outline = (40, 48, 90)
    canvas.rect(4, 2, 25, 29, (250, 250, 240))
    canvas.frame(4, 2, 25, 29, outline)
    for y in (7, 11, 15):
        canvas.rect(8, y, 21, y, (150, 150, 170))
    # A data wave across the page's lower half.
    wave = [0, 1, 2, 2, 1, 0, -1, -2, -2, -1, 0, 1, 2, 2, 1, 0, -1, -2, -2, -1, 0, 1]
    for offset, height in enumerate(wave):
        canvas.rect(6 + offset, 22 - height, 6 + offset, 23 - height, (0, 151, 196))
    canvas.rect(20, 24, 29, 31, (42, 50, 130))
    canvas.rect(22, 26, 27, 29, (255, 248, 220))
    return canvas.png()


def folder(canvas, left, opened):
    outline = (120, 90, 20)
    body = (240, 200, 80)
    canvas.rect(left + 1, 3, left + 6, 4, body)
    canvas.frame(left + 1, 3, left + 6, 5, outline)
    canvas.rect(left + 1, 5, left + 15, 13, body)
    canvas.frame(left + 1, 5, left + 15, 13, outline)
    if opened:
        canvas.rect(left + 4, 8, left + 16, 13, (250, 225, 130))
        for x in range(left + 4, left + 17):
            canvas.put(x, 8, outline)
        for y in range(8, 14):
            canvas.put(left + 4 + (y - 8) // 3, y, outline)


def category_images():
    canvas = Canvas(34, 16, WHITE)
    folder(canvas, 0, opened=False)
    folder(canvas, 17, opened=True)
    return canvas.bmp()


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name, data in (("Program.png", program_icon()), ("Categories.bmp", category_images())):
        write(here, name, data)


if __name__ == "__main__":
    main()
