#!/usr/bin/env python3
"""Draws the pictures of the two built-in skins (240 x 96, portrait) and the skin chooser's two arrow
icons (16 x 16) as 24-bit BMP files. Every on-screen button is painted in exactly the colour its skin
pairs with a button (RGB 5-6-5 widened to 8 bits a channel), so a hit test over the picture finds
it. Run it to regenerate skin_four.bmp, skin_six.bmp, arrow_left.bmp and arrow_right.bmp."""
import math
import os
import struct

SKIN_WIDTH, SKIN_HEIGHT = 240, 96
ICON_SIZE = 16

# Colour -> button, in the skins' own order.
FOUR_BUTTON = [(0x001F, "up"), (0xF800, "down"), (0xFFE0, "left"), (0x07E0, "right"), (0xFCC0, "b"),
               (0x59A0, "a"), (0xF81F, "y"), (0x07FF, "x"), (0x9B0C, "r"), (0x9800, "l"),
               (0x42C2, "start"), (0x9DE4, "select")]
SIX_BUTTON = [(0x001F, "up"), (0xF800, "down"), (0xFFE0, "left"), (0x07E0, "right"), (0x07FF, "b"),
              (0x05D7, "a"), (0xFA1F, "y"), (0xE01C, "x"), (0x02AB, "r"), (0x500B, "l")]

BODY, EDGE, SHADOW = (214, 210, 204), (96, 92, 88), (170, 166, 160)


def widen(colour):
    """RGB 5-6-5 to 8 bits a channel; the top bits come back exactly when reduced again."""
    r, g, b = colour >> 11, (colour >> 5) & 0x3F, colour & 0x1F
    return (r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2)


def canvas(width, height, colour):
    return [[colour] * width for _ in range(height)]


def fill_rect(pixels, x0, y0, x1, y1, colour):
    for y in range(max(0, y0), min(len(pixels), y1)):
        for x in range(max(0, x0), min(len(pixels[0]), x1)):
            pixels[y][x] = colour


def fill_circle(pixels, cx, cy, radius, colour):
    for y in range(cy - radius, cy + radius + 1):
        for x in range(cx - radius, cx + radius + 1):
            if (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius and 0 <= y < len(pixels) and 0 <= x < len(pixels[0]):
                pixels[y][x] = colour


def ring(pixels, cx, cy, radius, colour):
    fill_circle(pixels, cx, cy, radius + 1, colour)


def dpad(pixels, colours, cx, cy):
    arm, half = 14, 7
    fill_rect(pixels, cx - half - 1, cy - arm - half - 1, cx + half + 1, cy + arm + half + 1, EDGE)
    fill_rect(pixels, cx - arm - half - 1, cy - half - 1, cx + arm + half + 1, cy + half + 1, EDGE)
    fill_rect(pixels, cx - half, cy - arm - half, cx + half, cy - half, colours["up"])
    fill_rect(pixels, cx - half, cy + half, cx + half, cy + arm + half, colours["down"])
    fill_rect(pixels, cx - arm - half, cy - half, cx - half, cy + half, colours["left"])
    fill_rect(pixels, cx + half, cy - half, cx + arm + half, cy + half, colours["right"])
    fill_rect(pixels, cx - half, cy - half, cx + half, cy + half, SHADOW)


def face_button(pixels, colour, cx, cy, radius=9):
    ring(pixels, cx, cy, radius, EDGE)
    fill_circle(pixels, cx, cy, radius, colour)


def pill(pixels, colour, x0, y0, width, height):
    fill_rect(pixels, x0 - 1, y0 - 1, x0 + width + 1, y0 + height + 1, EDGE)
    fill_rect(pixels, x0, y0, x0 + width, y0 + height, colour)


def skin_picture(pairs, face_layout, with_start_select):
    colours = {name: widen(colour) for colour, name in pairs}
    pixels = canvas(SKIN_WIDTH, SKIN_HEIGHT, BODY)
    fill_rect(pixels, 0, 0, SKIN_WIDTH, 1, EDGE)
    # Shoulder buttons across the top corners.
    pill(pixels, colours["l"], 6, 4, 56, 10)
    pill(pixels, colours["r"], SKIN_WIDTH - 62, 4, 56, 10)
    dpad(pixels, colours, 46, 56)
    for name, (cx, cy) in face_layout.items():
        face_button(pixels, colours[name], cx, cy)
    if with_start_select:
        pill(pixels, colours["select"], 94, 78, 22, 7)
        pill(pixels, colours["start"], 124, 78, 22, 7)
    return pixels


def arrow(pointing_left):
    pixels = canvas(ICON_SIZE, ICON_SIZE, (255, 255, 255))
    for y in range(ICON_SIZE):
        reach = 7 - abs(y - 7.5) + 0.5
        for x in range(ICON_SIZE):
            tip = x if pointing_left else ICON_SIZE - 1 - x
            if 3 <= tip and (tip - 3) >= abs(y - 7.5) * 1.2 - 0.6 and tip <= 12 and reach > 0:
                pixels[y][x] = (0, 0, 0)
    return pixels


def write_bmp(path, pixels):
    height, width = len(pixels), len(pixels[0])
    row_bytes = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):  # bottom-up rows
        row = bytearray()
        for r, g, b in pixels[y]:
            row += bytes((b, g, r))
        row += b"\0" * (row_bytes - len(row))
        data += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as out:
        out.write(header + info + data)


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    four = {"y": (166, 56), "x": (188, 36), "b": (188, 76), "a": (210, 56)}
    six = {"y": (160, 44), "x": (184, 44), "b": (160, 70), "a": (184, 70)}
    write_bmp(os.path.join(here, "skin_four.bmp"), skin_picture(FOUR_BUTTON, four, True))
    write_bmp(os.path.join(here, "skin_six.bmp"), skin_picture(SIX_BUTTON, six, False))
    write_bmp(os.path.join(here, "arrow_left.bmp"), arrow(True))
    write_bmp(os.path.join(here, "arrow_right.bmp"), arrow(False))
