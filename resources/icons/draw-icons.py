#!/usr/bin/env python3
"""Draws the program's small icons as 32-bit PNG files with transparency:

- ProgramSmall.png, icon 162: the program's icon (a terminal with a data trace), the default
  frame of the notification-area animation;
- Insert.png, icon 189: the script editor's "Insert" button (an arrow into a text page);
- StateRunning.png (141), StateError.png (142), StateStopped.png (143): the notification-area
  icon of the acquisition's state, a green, red or grey lamp.

Run it from anywhere; it writes the files next to itself.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from drawing import Canvas, write  # noqa: E402

CLEAR = (0, 0, 0, 0)


def program_icon():
    canvas = Canvas(16, 16, CLEAR)
    canvas.rect(0, 1, 15, 14, (30, 50, 90))
    canvas.rect(1, 2, 14, 12, (10, 20, 30))
    trace = [(2, 9), (4, 9), (5, 5), (7, 11), (9, 4), (10, 9), (13, 9)]
    for (x0, y0), (x1, y1) in zip(trace, trace[1:]):
        canvas.line(x0, y0, x1, y1, (80, 230, 120))
    canvas.rect(6, 13, 9, 14, (30, 50, 90))
    return canvas


def insert_icon():
    canvas = Canvas(16, 16, CLEAR)
    canvas.rect(6, 1, 14, 14, (90, 90, 90))
    canvas.rect(7, 2, 13, 13, (250, 250, 240))
    for y in (4, 6, 8, 10):
        canvas.line(9, y, 12, y, (120, 120, 160))
    canvas.rect(1, 7, 5, 8, (20, 140, 40))
    for step in range(4):
        canvas.line(5 + step, 4 + step, 5 + step, 11 - step, (20, 140, 40))
    return canvas


def state_icon(colour):
    canvas = Canvas(16, 16, CLEAR)
    for y in range(16):
        for x in range(16):
            distance = (x - 7.5) ** 2 + (y - 7.5) ** 2
            if distance <= 42:
                canvas.put(x, y, colour)
            elif distance <= 56:
                canvas.put(x, y, (40, 40, 40))
    return canvas


if __name__ == "__main__":
    folder = os.path.dirname(os.path.abspath(__file__))
    for name, canvas in (("ProgramSmall.png", program_icon()), ("Insert.png", insert_icon()),
                         ("StateRunning.png", state_icon((40, 190, 60))),
                         ("StateError.png", state_icon((220, 40, 40))),
                         ("StateStopped.png", state_icon((150, 150, 150)))):
        write(folder, name, canvas.png())
