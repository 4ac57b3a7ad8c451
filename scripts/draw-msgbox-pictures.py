#!/usr/bin/env python3
"""Draws the four message-box pictures of the system package (32 x 32, 16 colours) as BMP files
into system/resources/. The pictures are the project's own: simple shapes in the 16-colour
palette on a fuchsia background, which the image control treats as transparent."""
import math
import struct
import sys
from pathlib import Path

PALETTE = [  # the classic 16 colours, in their usual order
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
    (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
BLACK, MAROON, NAVY, GRAY, RED, YELLOW, BLUE, FUCHSIA, WHITE, TEAL = 0, 1, 4, 8, 9, 11, 12, 13, 15, 6
SIZE = 32

# Glyphs, 10 columns wide, drawn in the middle of the picture ('#' set).
GLYPHS = {
    "!": ["    ##    ", "   ####   ", "   ####   ", "   ####   ", "   ####   ", "    ##    ",
          "    ##    ", "    ##    ", "          ", "    ##    ", "   ####   ", "    ##    "],
    "i": ["    ##    ", "   ####   ", "    ##    ", "          ", "  ####    ", "    ##    ",
          "    ##    ", "    ##    ", "    ##    ", "    ##    ", "   ####   ", "  ######  "],
    "?": ["  ######  ", " ##    ## ", " ##    ## ", "      ##  ", "     ##   ", "    ##    ",
          "    ##    ", "    ##    ", "          ", "    ##    ", "   ####   ", "    ##    "],
    "x": ["##      ##", "###    ###", " ###  ### ", "  ######  ", "   ####   ", "   ####   ",
          "  ######  ", " ###  ### ", "###    ###", "##      ##", "          ", "          "],
}


def blank():
    return [[FUCHSIA] * SIZE for _ in range(SIZE)]


def disc(img, fill, edge, cx=15.5, cy=15.5, r=14.5):
    for y in range(SIZE):
        for x in range(SIZE):
            d = math.hypot(x - cx, y - cy)
            if d <= r:
                img[y][x] = edge if d > r - 1.3 else fill


def triangle(img, fill, edge):
    for y in range(2, 30):
        half = (y - 2) * 15.0 / 27.0 + 0.5
        for x in range(SIZE):
            dx = abs(x - 15.5)
            if dx <= half:
                img[y][x] = edge if (dx > half - 1.3 or y >= 28) else fill


def glyph(img, name, colour, top):
    rows = GLYPHS[name]
    for j, row in enumerate(rows):
        for i, ch in enumerate(row):
            if ch == "#":
                img[top + j][11 + i] = colour


def bmp(img):
    """A 4-bit BMP file, bottom-up, with the 16-colour palette."""
    row_bytes = SIZE // 2
    pixels = b"".join(
        bytes((img[y][x] << 4) | img[y][x + 1] for x in range(0, SIZE, 2))
        for y in reversed(range(SIZE)))
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 4, 0, row_bytes * SIZE, 2835, 2835, 16, 16)
    offset = 14 + len(info) + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return header + info + palette + pixels


def main(out):
    pictures = {}
    img = blank(); triangle(img, YELLOW, BLACK); glyph(img, "!", BLACK, 12); pictures["warning"] = img
    img = blank(); disc(img, RED, MAROON); glyph(img, "x", WHITE, 11); pictures["error"] = img
    img = blank(); disc(img, WHITE, NAVY); glyph(img, "i", BLUE, 10); pictures["information"] = img
    img = blank(); disc(img, TEAL, NAVY); glyph(img, "?", WHITE, 10); pictures["confirmation"] = img
    out.mkdir(parents=True, exist_ok=True)
    for name, img in pictures.items():
        (out / f"msg{name}.bmp").write_bytes(bmp(img))


if __name__ == "__main__":
    main(Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).parent.parent / "system/resources")
