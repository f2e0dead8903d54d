#!/usr/bin/env python3
"""Draws the main toolbar's two image strips: bitmap 128 (normal) and bitmap 199 (disabled).

Each strip is 264 x 24 pixels at 24 bits per pixel: eleven 24 x 24 images in the order of the
toolbar's buttons (New, Open, Save, Start, Stop, Clear protocol, Interface, Hotkey, Script
editor, Preferences, About). The colour of the bottom-left pixel is each strip's transparent
colour. Run it from anywhere; it writes Toolbar.bmp and ToolbarDisabled.bmp next to itself.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from drawing import Canvas, write  # noqa: E402

SIZE = 24
COUNT = 11
NORMAL_KEY = (192, 192, 192)
DISABLED_KEY = (255, 0, 255)

OUTLINE = (40, 40, 40)
WHITE = (255, 255, 255)
PAPER = (250, 250, 240)


def page(c):
    c.polygon([(5, 2), (15, 2), (19, 6), (19, 21), (5, 21)], PAPER, OUTLINE)
    c.line(15, 2, 15, 6, OUTLINE)
    c.line(15, 6, 19, 6, OUTLINE)


def draw_new(c):
    page(c)
    c.rect(14, 14, 18, 18, (250, 200, 40))
    c.line(16, 12, 16, 20, (220, 150, 0))
    c.line(12, 16, 20, 16, (220, 150, 0))


def draw_open(c):
    c.polygon([(2, 6), (9, 6), (11, 8), (20, 8), (20, 20), (2, 20)], (230, 180, 60), OUTLINE)
    c.polygon([(5, 11), (23, 11), (20, 20), (2, 20)], (250, 210, 90), OUTLINE)


def draw_save(c):
    c.polygon([(3, 3), (19, 3), (21, 5), (21, 21), (3, 21)], (40, 80, 170), OUTLINE)
    c.rect(7, 4, 17, 10, WHITE)
    c.rect(8, 14, 16, 20, (170, 170, 180))
    c.rect(13, 15, 15, 19, (40, 80, 170))


def draw_start(c):
    c.polygon([(6, 3), (20, 12), (6, 21)], (30, 170, 60), OUTLINE)


def draw_stop(c):
    c.rect(5, 5, 19, 19, (210, 40, 40))
    c.frame(5, 5, 19, 19, OUTLINE)


def draw_clear(c):
    c.polygon([(4, 3), (18, 3), (18, 21), (4, 21)], PAPER, OUTLINE)
    for y in (7, 10, 13, 16):
        c.line(7, y, 15, y, (90, 90, 160))
    for offset in (0, 1):
        c.line(11 + offset, 11, 21 + offset, 21, (210, 30, 30))
        c.line(21 + offset, 11, 11 + offset, 21, (210, 30, 30))


def draw_interface(c):
    c.polygon([(2, 7), (21, 7), (18, 17), (5, 17)], (120, 130, 150), OUTLINE)
    for x in (6, 10, 14, 18):
        c.rect(x - 1, 10, x, 11, (250, 230, 120))
    for x in (8, 12, 16):
        c.rect(x - 1, 13, x, 14, (250, 230, 120))
    c.rect(10, 18, 13, 22, (60, 60, 60))


def draw_hotkey(c):
    gold = (230, 170, 30)
    c.disc(7, 12, 5.5, gold, OUTLINE)
    c.disc(7, 12, 1.8, NORMAL_KEY, None)
    c.rect(12, 11, 22, 13, gold)
    c.frame(12, 11, 22, 13, OUTLINE)
    c.rect(17, 14, 18, 17, gold)
    c.rect(20, 14, 21, 16, gold)


def draw_script(c):
    c.polygon([(3, 2), (20, 2), (20, 21), (3, 21)], PAPER, OUTLINE)
    blue = (30, 50, 160)
    for x0, x1, x2 in ((10, 8, 7), (13, 15, 16)):
        c.line(x0, 5, x1, 6, blue)
        c.line(x1, 6, x1, 10, blue)
        c.line(x1, 10, x2, 12, blue)
        c.line(x2, 12, x1, 13, blue)
        c.line(x1, 13, x1, 17, blue)
        c.line(x1, 17, x0, 18, blue)


def draw_preferences(c):
    steel = (110, 120, 140)
    teeth = []
    for step in range(16):
        angle = step * math.pi / 8
        radius = 10.5 if step % 2 == 0 else 7.5
        teeth.append((12 + radius * math.cos(angle), 12 + radius * math.sin(angle)))
    c.polygon(teeth, steel, OUTLINE)
    c.disc(12, 12, 3.5, NORMAL_KEY, OUTLINE)


def draw_about(c):
    c.disc(12, 12, 10.5, (40, 110, 210), OUTLINE)
    c.rect(11, 6, 13, 8, WHITE)
    c.rect(11, 10, 13, 18, WHITE)
    c.rect(9, 18, 15, 18, WHITE)


DRAWINGS = [draw_new, draw_open, draw_save, draw_start, draw_stop, draw_clear, draw_interface,
            draw_hotkey, draw_script, draw_preferences, draw_about]


def disabled(colour):
    # The disabled look: a light grey of the colour's brightness, the outline a darker grey.
    if colour == NORMAL_KEY:
        return DISABLED_KEY
    brightness = (299 * colour[0] + 587 * colour[1] + 114 * colour[2]) // 1000
    grey = 128 + brightness // 2
    return (grey - 1, grey, grey) if (grey, grey, grey) == NORMAL_KEY else (grey, grey, grey)


def main():
    normal = Canvas(SIZE * COUNT, SIZE, NORMAL_KEY)
    for index, draw in enumerate(DRAWINGS):
        icon = Canvas(SIZE, SIZE, NORMAL_KEY)
        draw(icon)
        normal.paste(icon, index * SIZE, 0)
    grey = Canvas(normal.width, SIZE, DISABLED_KEY)
    for y in range(SIZE):
        for x in range(normal.width):
            grey.put(x, y, disabled(normal.pixels[y][x]))
    folder = os.path.dirname(os.path.abspath(__file__))
    write(folder, "Toolbar.bmp", normal.bmp())
    write(folder, "ToolbarDisabled.bmp", grey.bmp())


if __name__ == "__main__":
    main()
