#!/usr/bin/env python3
"""Draws the start-screen picture (240 x 113) as a 24-bit BMP: a wren on a branch against an evening
sky, with the program's name in a small pixel font. Run it to regenerate splash.bmp."""
import math
import os
import struct

WIDTH, HEIGHT = 240, 113

FONT = {  # 5 x 7 capitals, one string per row, '#' = ink
    'W': ["#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"],
    'R': ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    'E': ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    'N': ["#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"],
    'P': ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    'L': ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    'A': [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    'Y': ["#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."],
}


def blend(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def draw():
    pixels = [[(0, 0, 0)] * WIDTH for _ in range(HEIGHT)]
    top, bottom = (40, 60, 140), (250, 170, 90)
    for y in range(HEIGHT):
        row = blend(top, bottom, y / (HEIGHT - 1))
        for x in range(WIDTH):
            pixels[y][x] = row

    def ellipse(cx, cy, rx, ry, colour, angle=0.0):
        c, s = math.cos(angle), math.sin(angle)
        for y in range(max(0, int(cy - rx - ry)), min(HEIGHT, int(cy + rx + ry) + 1)):
            for x in range(max(0, int(cx - rx - ry)), min(WIDTH, int(cx + rx + ry) + 1)):
                dx, dy = x - cx, y - cy
                u, v = dx * c + dy * s, -dx * s + dy * c
                if (u / rx) ** 2 + (v / ry) ** 2 <= 1.0:
                    pixels[y][x] = colour

    # The branch.
    for x in range(10, 150):
        y0 = 92 + int(3 * math.sin(x / 17.0))
        for y in range(y0, y0 + 5):
            pixels[y][x] = (90, 55, 30)
    # The wren: round brown body, cocked tail, small head, thin beak.
    brown, dark, light = (120, 75, 40), (70, 40, 20), (200, 160, 110)
    ellipse(70, 74, 22, 15, brown)
    ellipse(72, 79, 15, 8, light)
    ellipse(44, 56, 14, 4, dark, angle=-1.0)
    ellipse(92, 62, 10, 9, brown)
    for i in range(9):
        pixels[61 + i // 4][101 + i] = (230, 200, 80)
    ellipse(95, 59, 2, 2, (10, 10, 10))
    for y in range(88, 93):  # legs
        pixels[y][66] = pixels[y][76] = dark

    # The name, in the pixel font at twice its size.
    text, scale, x0, y0 = "WRENPLAYER", 2, 118, 24
    for index, letter in enumerate(text):
        for row, bits in enumerate(FONT[letter]):
            for column, bit in enumerate(bits):
                if bit != '#':
                    continue
                for dy in range(scale):
                    for dx in range(scale):
                        x = x0 + index * 6 * scale + column * scale + dx
                        y = y0 + row * scale + dy
                        if x < WIDTH:
                            pixels[y][x] = (255, 255, 240)
    return pixels


def write_bmp(path, pixels):
    row_bytes = (WIDTH * 3 + 3) & ~3
    data = bytearray()
    for y in range(HEIGHT - 1, -1, -1):  # bottom-up rows
        row = bytearray()
        for r, g, b in pixels[y]:
            row += bytes((b, g, r))
        row += b"\0" * (row_bytes - len(row))
        data += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as out:
        out.write(header + info + data)


if __name__ == "__main__":
    write_bmp(os.path.join(os.path.dirname(os.path.abspath(__file__)), "splash.bmp"), draw())
