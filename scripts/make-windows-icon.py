#!/usr/bin/env python3
"""Writes ui/win32/dorvane.ico, the program icon "MAINICON": one 32 x 32 image in 16 colours.

The picture is drawn below as text, one character a pixel, in the 16 colours of the standard
Windows palette ("." is transparent). Run it again after changing the picture:
    scripts/make-windows-icon.py
"""
import os
import struct

# The 16 colours every Windows display has, in the order of their indexes.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
# Characters of the picture and their palette indexes.
COLOURS = {"k": 0, "o": 3, "g": 2, "G": 10, "s": 7, "d": 8, "y": 11, "w": 15, "b": 4, "B": 12}

# A folder, and a green arrow that puts a lib into it.
PICTURE = """
................................
...............kkkk.............
..............kGGGGk............
..............kGGGGk............
..............kGGGGk............
..............kGgGGk............
..............kGgGGk............
..kkkkkkk.....kGgGGk............
.kwyyyyyyk....kGgGGk............
kwyyyyyyyykkkkkGgGGkkkkkkkkk....
kwyyyyyyyyyyyykGgGGkyyyyyyyyk...
kwwwwwwwkkkkkkkGgGGkkkkkwwwyko..
kwyyyykykGGGGGGGgGGGGGGGkyyyko..
kwyyyyykykGGGGGGgGGGGGGkyyyyko..
kwyyyyyykykGGGGGgGGGGGkyyyyyko..
kwyyyyyyykykGGGGgGGGGkyyyyyyko..
kwyyyyyyyykykGGGgGGGkyyyyyyyko..
kwyyyyyyyyykykGGgGGkyyyyyyyyko..
kwyyyyyyyyyykykGgGkyyyyyyyyyko..
kwyyyyyyyyyyykykgkyyyyyyyyyyko..
kwyyyyyyyyyyyykykyyyyyyyyyyyko..
kwyyyyyyyyyyyyyykyyyyyyyyyyyko..
kwyyyyyyyyyyyyyyyyyyyyyyyyyyko..
kwyyyyyyyyyyyyyyyyyyyyyyyyyyko..
kwyyyyyyyyyyyyyyyyyyyyyyyyyyko..
kwyyyyyyyyyyyyyyyyyyyyyyyyyyko..
kwyyyyyyyyyyyyyyyyyyyyyyyyyyko..
kyoooooooooooooooooooooooooyko..
kkkkkkkkkkkkkkkkkkkkkkkkkkkkkko.
.ooooooooooooooooooooooooooooooo
................................
................................
"""


def rows():
    lines = [line for line in PICTURE.strip("\n").split("\n")]
    assert len(lines) == 32 and all(len(line) == 32 for line in lines), "the picture must be 32 x 32"
    return lines


def icon_bytes():
    lines = rows()
    # Bottom-up, as bitmaps are stored: first the 4-bit colour indexes, then the 1-bit mask in which
    # a set bit marks a transparent pixel. Rows of both are padded to 4 bytes.
    xor = bytearray()
    mask = bytearray()
    for line in reversed(lines):
        indexes = [COLOURS.get(c, 0) for c in line]
        for i in range(0, 32, 2):
            xor.append(indexes[i] << 4 | indexes[i + 1])
        bits = 0
        for c in line:
            bits = bits << 1 | (1 if c == "." else 0)
        mask += struct.pack(">I", bits)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    image = header + palette + bytes(xor) + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", 32, 32, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def main():
    target = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ui", "win32", "dorvane.ico")
    with open(target, "wb") as out:
        out.write(icon_bytes())


if __name__ == "__main__":
    main()
