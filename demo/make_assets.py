#!/usr/bin/env python3
"""Generates every picture, sample and tune of the demo cartridge into demo/assets/.

Run by hand after changing it (the build only reads the committed outputs):
    python3 demo/make_assets.py
"""
import math
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "assets")


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(bytes(data))


def bgr15(r, g, b):
    return (min(31, b) << 10) | (min(31, g) << 5) | min(31, r)


def words(values):
    out = []
    for v in values:
        out += [v & 0xFF, (v >> 8) & 0xFF]
    return out


# ---------------------------------------------------------------- tiles
def planar_tile(pixels, bpp):
    """pixels: 8 rows of 8 colour indices -> SNES planar tile bytes (2, 4 or 8 bits per pixel)."""
    out = []
    for pair in range(bpp // 2):
        for y in range(8):
            lo = hi = 0
            for x in range(8):
                c = pixels[y][x]
                lo |= ((c >> (pair * 2)) & 1) << (7 - x)
                hi |= ((c >> (pair * 2 + 1)) & 1) << (7 - x)
            out += [lo, hi]
    return out


def cut_tiles(bitmap, width_tiles, height_tiles):
    tiles = []
    for ty in range(height_tiles):
        for tx in range(width_tiles):
            tiles.append(tuple(tuple(bitmap[ty * 8 + y][tx * 8 + x] for x in range(8)) for y in range(8)))
    return tiles


# ---------------------------------------------------------------- font (2 bits per pixel, BG3)
CHARSET = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ:.!-"
GLYPHS = {
    "0": "01110 10001 10011 10101 11001 10001 01110", "1": "00100 01100 00100 00100 00100 00100 01110",
    "2": "01110 10001 00001 00110 01000 10000 11111", "3": "11110 00001 00001 01110 00001 00001 11110",
    "4": "00010 00110 01010 10010 11111 00010 00010", "5": "11111 10000 11110 00001 00001 10001 01110",
    "6": "00110 01000 10000 11110 10001 10001 01110", "7": "11111 00001 00010 00100 01000 01000 01000",
    "8": "01110 10001 10001 01110 10001 10001 01110", "9": "01110 10001 10001 01111 00001 00010 01100",
    "A": "01110 10001 10001 11111 10001 10001 10001", "B": "11110 10001 10001 11110 10001 10001 11110",
    "C": "01110 10001 10000 10000 10000 10001 01110", "D": "11110 10001 10001 10001 10001 10001 11110",
    "E": "11111 10000 10000 11110 10000 10000 11111", "F": "11111 10000 10000 11110 10000 10000 10000",
    "G": "01110 10001 10000 10111 10001 10001 01111", "H": "10001 10001 10001 11111 10001 10001 10001",
    "I": "01110 00100 00100 00100 00100 00100 01110", "J": "00111 00010 00010 00010 00010 10010 01100",
    "K": "10001 10010 10100 11000 10100 10010 10001", "L": "10000 10000 10000 10000 10000 10000 11111",
    "M": "10001 11011 10101 10101 10001 10001 10001", "N": "10001 10001 11001 10101 10011 10001 10001",
    "O": "01110 10001 10001 10001 10001 10001 01110", "P": "11110 10001 10001 11110 10000 10000 10000",
    "Q": "01110 10001 10001 10001 10101 10010 01101", "R": "11110 10001 10001 11110 10100 10010 10001",
    "S": "01111 10000 10000 01110 00001 00001 11110", "T": "11111 00100 00100 00100 00100 00100 00100",
    "U": "10001 10001 10001 10001 10001 10001 01110", "V": "10001 10001 10001 10001 10001 01010 00100",
    "W": "10001 10001 10001 10101 10101 10101 01010", "X": "10001 10001 01010 00100 01010 10001 10001",
    "Y": "10001 10001 01010 00100 00100 00100 00100", "Z": "11111 00001 00010 00100 01000 10000 11111",
    ":": "00000 01100 01100 00000 01100 01100 00000", ".": "00000 00000 00000 00000 00000 01100 01100",
    "!": "00100 00100 00100 00100 00100 00000 00100", "-": "00000 00000 00000 11111 00000 00000 00000",
}


def make_font():
    data = []
    for ch in CHARSET:
        rows = GLYPHS.get(ch, "00000 " * 7).split()
        pixels = [[0] * 8 for _ in range(8)]
        for y, row in enumerate(rows):
            for x, bit in enumerate(row):
                if bit == "1":
                    pixels[y][x + 1] = 1
                    # a shadow one pixel down and right in colour 2
                    if pixels[y + 1][x + 2] == 0:
                        pixels[y + 1][x + 2] = 2
        # the shadow must not cover the letter
        for y, row in enumerate(rows):
            for x, bit in enumerate(row):
                if bit == "1":
                    pixels[y][x + 1] = 1
        data += planar_tile(pixels, 2)
    write("font.bin", data)


# ---------------------------------------------------------------- scene layers (4 bits per pixel)
def noise(x, y, seed):
    n = (x * 374761393 + y * 668265263 + seed * 982451653) & 0xFFFFFFFF
    n = ((n ^ (n >> 13)) * 1274126177) & 0xFFFFFFFF
    return (n >> 16) & 0xFF


def far_bitmap():
    """256x256, palette 2: clouds and two mountain ranges; 0 is the sky (backdrop)."""
    bm = [[0] * 256 for _ in range(256)]
    clouds = [(40, 30, 1.0), (120, 52, 0.8), (200, 24, 1.2), (250, 70, 0.7)]
    for cx, cy, s in clouds:
        for dx, dy, r in [(-14, 2, 9), (0, -4, 12), (14, 2, 9), (6, 4, 8), (-6, 4, 8)]:
            for y in range(-16, 17):
                for x in range(-16, 17):
                    rr = r * s
                    if x * x + y * y <= rr * rr:
                        px = int(cx + dx * s + x) % 256
                        py = int(cy + dy * s + y)
                        if 0 <= py < 256:
                            bm[py][px] = 2 if y > rr * 0.4 else 1
    for x in range(256):
        t = x / 256.0 * 2 * math.pi
        far = 118 - 22 * math.sin(t * 2 + 0.5) - 10 * math.sin(t * 5 + 1.3)
        near = 150 - 16 * math.sin(t * 3 + 2.0) - 7 * math.sin(t * 7)
        for y in range(256):
            if y >= near:
                bm[y][x] = 6 if (y - near) < 2 else (7 if noise(x & 7, y & 7, 3) > 40 else 8)
            elif y >= far:
                snow = y < far + 5 and far < 106
                bm[y][x] = 3 if snow else (4 if noise((x & 7) // 2, (y & 7) // 2, 1) > 60 else 5)
    return bm


def near_bitmap():
    """512x256, palette 3: ground, bushes, fence posts; 0 is transparent."""
    bm = [[0] * 512 for _ in range(256)]
    ground = 176
    for x in range(512):
        for y in range(ground, 256):
            d = y - ground
            if d < 3:
                c = 1
            elif d < 6:
                c = 2 if (x + d) % 4 else 1
            else:
                c = 3 if noise((x & 15) // 2, (y & 7) // 2, 7) > 50 else 4
                if noise(x // 8 % 5, y // 8 % 3, 9) > 200 and (x & 7) in (2, 3, 4) and (y & 7) in (3, 4):
                    c = 5
            bm[y][x] = c
    for bx in range(24, 512, 96):
        for y in range(ground - 14, ground):
            for x in range(-18, 19):
                if (x / 18.0) ** 2 + ((y - ground) / 14.0) ** 2 <= 1.0:
                    bm[y][(bx + x) % 512] = 6 if noise(x & 7, y & 7, 2) > 90 else 7
    for px in range(72, 512, 96):
        for y in range(ground - 24, ground):
            for x in range(4):
                bm[y][px + x] = 8 if x in (0, 3) else 9
        for y in (ground - 18, ground - 8):
            for x in range(px + 4, px + 48):
                if x % 96 < 72 + 48:
                    bm[y][x % 512] = 9
                    bm[y + 1][x % 512] = 8
    return bm


def make_scene():
    far = cut_tiles(far_bitmap(), 32, 32)
    near_bm = near_bitmap()
    near = []
    for screen in range(2):
        half = [row[screen * 256:(screen + 1) * 256] for row in near_bm]
        near += cut_tiles(half, 32, 32)
    tiles = [tuple(tuple(0 for _ in range(8)) for _ in range(8))]
    index = {tiles[0]: 0}

    def tile_of(t):
        if t not in index:
            index[t] = len(tiles)
            tiles.append(t)
        return index[t]

    far_map = [tile_of(t) | (2 << 10) for t in far]
    near_map = [tile_of(t) | (3 << 10) | (0x2000 if i % 1024 >= 20 * 32 else 0) for i, t in enumerate(near)]
    assert len(tiles) < 512, len(tiles)
    data = []
    for t in tiles:
        data += planar_tile(t, 4)
    write("scene_tiles.bin", data)
    write("far_map.bin", words(far_map))
    write("near_map.bin", words(near_map))


# ---------------------------------------------------------------- sprites (4 bits per pixel)
def sprite_sheet():
    """128 pixels wide sheet: the 64x64 sun (2 frames) in rows 0-63, the wren (4 frames) below."""
    sheet = [[0] * 128 for _ in range(80)]
    for frame in range(2):
        ox = frame * 64
        for y in range(64):
            for x in range(64):
                dx, dy = x - 31.5, y - 31.5
                r = math.hypot(dx, dy)
                a = math.atan2(dy, dx)
                if r < 18:
                    sheet[y][ox + x] = 1 if r < 13 else 2
                    if r < 9 and dx < -2 and dy < -2:
                        sheet[y][ox + x] = 3
                elif r < 31:
                    rays = math.cos(a * 8 + frame * math.pi / 8)
                    if rays > 0.55 and r < 20 + 11 * rays:
                        sheet[y][ox + x] = 4 if r < 25 else 5
        # a face: eyes and a smile
        for ex in (24, 37):
            for y in range(26, 30):
                for x in range(ex, ex + 3):
                    sheet[y][ox + x] = 6
        for x in range(25, 40):
            y = 36 + int(((x - 32) / 7.0) ** 2 * -3 + 3)
            sheet[y][ox + x] = 6
    for frame in range(4):
        ox = frame * 16
        oy = 64 - (1 if frame in (1, 3) else 0)
        for y in range(16):
            for x in range(16):
                c = 0
                if ((x - 8) / 5.5) ** 2 + ((y - 10) / 4.0) ** 2 <= 1.0:
                    c = 8 if y < 11 else 9  # body, light belly
                if (x - 11) ** 2 + (y - 6) ** 2 <= 9:
                    c = 8  # head
                if x < 5 and 0 <= (y - 4) - (5 - x) * 0.2 < 6 - (5 - x) and y < 11:
                    c = 10  # raised tail
                sheet_y = oy + y
                if c:
                    sheet[sheet_y][ox + x] = c
        sheet[oy + 5][ox + 12] = 11  # eye
        sheet[oy + 6][ox + 14] = 12  # beak
        sheet[oy + 6][ox + 15] = 12
        wing = [(-1, 0), (0, 1), (1, 2), (0, 1)][frame]
        for i in range(5):
            for j in range(3):
                y = oy + 9 + j - wing[0] * (i // 2)
                sheet[y][ox + 5 + i] = 10
        for leg in (7, 10):
            step = wing[1] - 1 if leg == 7 else 1 - wing[1]
            sheet[oy + 14][ox + leg + max(-1, min(1, step))] = 12
            sheet[oy + 15][ox + leg + max(-1, min(1, step))] = 12
    return sheet


def make_sprites():
    sheet = sprite_sheet()
    data = []
    for t in cut_tiles(sheet, 16, 10):
        data += planar_tile(t, 4)
    write("sprite_tiles.bin", data)


# ---------------------------------------------------------------- Mode 7 plane (8 bits per pixel)
def make_mode7():
    tiles = []
    for kind in range(8):
        px = [[0] * 8 for _ in range(8)]
        for y in range(8):
            for x in range(8):
                n = noise(x + kind * 8, y, 5)
                if kind == 0:
                    c = 64 if n > 60 else 65  # grass
                elif kind == 1:
                    c = 66 if n > 60 else 67  # darker field
                elif kind == 2:
                    c = 68 if (x + y * 3 + (n >> 6)) % 8 else 69  # water
                elif kind == 3:
                    c = 70 if (y in (3, 4) and x % 4 < 2) else 71  # road, a dashed line across
                elif kind == 4:
                    c = 70 if (x in (3, 4) and y % 4 < 2) else 71  # road, a dashed line down
                elif kind == 5:
                    c = 71  # crossing
                elif kind == 6:
                    c = 72 if (x - 3.5) ** 2 + (y - 3.5) ** 2 < 8 else 64  # flowers
                    if (x - 3.5) ** 2 + (y - 3.5) ** 2 < 2:
                        c = 73
                else:
                    c = 74 if (x + y) % 2 else 75  # sand
                px[y][x] = c
        tiles.append(px)
    chars = []
    for t in tiles:
        for row in t:
            chars += row
    write("mode7_chars.bin", chars)
    plane = []
    for y in range(128):
        for x in range(128):
            t = 0 if ((x // 8) + (y // 8)) % 2 else 1
            if noise(x, y, 11) > 236:
                t = 6
            lake = math.hypot(x - 40, y - 44)
            if lake < 14:
                t = 2
            elif lake < 16:
                t = 7
            if x % 32 == 16 or y % 32 == 16:
                t = 5 if (x % 32 == 16 and y % 32 == 16) else (3 if y % 32 == 16 else 4)
            plane.append(t)
    write("mode7_map.bin", plane)
    # perspective: the matrix scale (8.8) of each of the 192 ground lines below the horizon, falling
    # as 1/distance from far to near, for 8 zoom steps
    depth = []
    for z in range(8):
        near = 0.25 * (1.25 ** z)
        for line in range(192):
            depth.append(int(round(near * 207 / (line + 16) * 256)))
    write("mode7_depth.bin", words(depth))
    write("sine127.bin", [int(round(math.sin(a * 2 * math.pi / 256) * 127)) & 0xFF for a in range(256)])
    # movement: sin(angle) * 24, signed bytes (1/16 pixel steps)
    write("sine24.bin", [int(round(math.sin(a * 2 * math.pi / 256) * 24)) & 0xFF for a in range(256)])


# ---------------------------------------------------------------- colours
def make_palette():
    cg = [0] * 256
    cg[0] = bgr15(3, 6, 16)  # backdrop: evening blue
    # text: palette 0 (white with a dark shadow), palette 1 (yellow)
    cg[1], cg[2] = bgr15(31, 31, 31), bgr15(2, 2, 8)
    cg[5], cg[6] = bgr15(31, 28, 8), bgr15(8, 4, 0)
    cg[9], cg[10] = bgr15(31, 31, 31), bgr15(8, 4, 0)  # palette 2: the blinking prompt
    far = [0, bgr15(30, 30, 31), bgr15(22, 22, 28), bgr15(30, 31, 31), bgr15(10, 10, 20), bgr15(12, 11, 22),
           bgr15(8, 16, 10), bgr15(6, 13, 8), bgr15(5, 11, 7)]
    for i, c in enumerate(far):
        cg[32 + i] = c
    near = [0, bgr15(10, 26, 6), bgr15(6, 20, 4), bgr15(18, 12, 6), bgr15(15, 9, 4), bgr15(20, 20, 20),
            bgr15(6, 22, 8), bgr15(4, 16, 6), bgr15(14, 8, 3), bgr15(22, 14, 6)]
    for i, c in enumerate(near):
        cg[48 + i] = c
    m7 = [bgr15(9, 24, 6), bgr15(7, 21, 5), bgr15(14, 22, 5), bgr15(12, 19, 4), bgr15(4, 10, 26), bgr15(8, 16, 30),
          bgr15(31, 31, 26), bgr15(12, 12, 13), bgr15(31, 12, 20), bgr15(31, 30, 8), bgr15(28, 25, 14),
          bgr15(25, 22, 12)]
    for i, c in enumerate(m7):
        cg[64 + i] = c
    sun = [0, bgr15(31, 28, 6), bgr15(31, 22, 4), bgr15(31, 31, 22), bgr15(31, 20, 2), bgr15(31, 14, 2),
           bgr15(12, 6, 2), 0, bgr15(18, 11, 5), bgr15(28, 22, 15), bgr15(12, 7, 3), bgr15(0, 0, 0),
           bgr15(30, 20, 4)]
    for i, c in enumerate(sun):
        cg[128 + i] = c
    write("palette.bin", words(cg))
    # the sunset: fixed colour added to the sky, one red/blue pair per 8 lines (HDMA, write twice)
    hdma = []
    for band in range(28):
        red = min(31, band * 31 // 22)
        blue = max(0, 10 - band // 2)
        hdma += [8, 0x20 | (red // 2), 0x80 | blue]
    hdma += [0]
    write("sunset_hdma.bin", hdma)
    # the spotlight: window 1 edges of a circle of radius 40 around x = 128, one pair per line
    pairs = []
    for y in range(80):
        w = int(math.sqrt(max(0, 40 * 40 - (y - 39.5) ** 2)))
        pairs += [128 - w, 127 + w] if w else [255, 0]
    write("spot_pairs.bin", pairs)


# ---------------------------------------------------------------- sound
def brr_encode(samples, loop_start_block=0):
    """Filter 0 blocks with the best shift per block; every block loops back to loop_start_block."""
    out = []
    blocks = len(samples) // 16
    for b in range(blocks):
        block = samples[b * 16:(b + 1) * 16]
        best = None
        for shift in range(1, 13):
            nibbles = [max(-8, min(7, int(round(s * 2 / (1 << shift))))) for s in block]
            err = sum((n * (1 << shift) // 2 - s) ** 2 for n, s in zip(nibbles, block))
            if best is None or err < best[0]:
                best = (err, shift, nibbles)
        _, shift, nibbles = best
        header = (shift << 4) | 0x02 | (1 if b == blocks - 1 else 0)
        out.append(header)
        for i in range(0, 16, 2):
            out.append(((nibbles[i] & 15) << 4) | (nibbles[i + 1] & 15))
    return out


def make_sound():
    period = 32
    square = [(6000 if i < 12 else -6000) for i in range(period)]  # a narrow pulse: reedy lead
    triangle = [int(7000 * (1 - 4 * abs(i / period - 0.5))) for i in range(period)]  # round bass
    brr_lead = brr_encode(square)
    brr_bass = brr_encode(triangle)
    brr_noise = brr_encode([0] * 16)  # the drum's voice plays the noise generator
    base = 0x0210  # sound RAM: the directory at $0200, samples from $0210, the driver at $0300
    lead_at = base
    bass_at = lead_at + len(brr_lead)
    noise_at = bass_at + len(brr_bass)
    directory = words([lead_at, lead_at, bass_at, bass_at, noise_at, noise_at])
    write("spc_dir.bin", directory)
    write("spc_samples.bin", brr_lead + brr_bass + brr_noise)

    # pitch for MIDI note n: a 32-sample period at pitch $1000 sounds 1000 Hz
    notes = range(36, 89)
    pitches = [int(round(440 * 2 ** ((n - 69) / 12) * period / 32000 * 4096)) for n in notes]
    write("spc_pitch.bin", words(pitches))

    def idx(name):
        if name in ("-", ""):
            return 0
        letters = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
        n = letters[name[0]]
        rest = name[1:]
        if rest.startswith("#"):
            n += 1
            rest = rest[1:]
        midi = 12 * (int(rest) + 1) + n
        return midi - 36 + 1

    lead = ("E5 - G5 - A5 - - B5 A5 - G5 - E5 - D5 - "
            "E5 - - - G5 - E5 D5 C5 - D5 - E5 - - - "
            "G5 - A5 - C6 - B5 A5 G5 - A5 - B5 - - - "
            "A5 - G5 E5 D5 - C5 - D5 - E5 - - - - -").split()
    bass = ("A2 - - - A3 - A2 - F2 - - - F3 - F2 - "
            "C3 - - - C4 - C3 - G2 - - - G3 - G2 - "
            "A2 - - - A3 - A2 - F2 - - - F3 - F2 - "
            "G2 - - - G3 - G2 - A2 - - - A3 - - -").split()
    drum = ("x - x - x - x - " * 8).split()
    song = []
    for row in range(64):
        song += [idx(lead[row]), idx(bass[row]), 1 if drum[row] == "x" else 0, 0]
    song += [0xFF, 0, 0, 0]
    write("spc_song.bin", song)


def make_charmap():
    lines = ["; Generated by demo/make_assets.py: text characters to font tiles."]
    for i, ch in enumerate(CHARSET):
        lines.append(".charmap $%02X, $%02X" % (ord(ch), i))
    with open(os.path.join(OUT, "charmap.inc"), "w") as f:
        f.write("\n".join(lines) + "\n")
    lines = ["; Generated by demo/make_assets.py: plain ASCII again (for the internal header)."]
    for ch in CHARSET:
        lines.append(".charmap $%02X, $%02X" % (ord(ch), ord(ch)))
    with open(os.path.join(OUT, "charmap_ascii.inc"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    make_font()
    make_scene()
    make_sprites()
    make_mode7()
    make_palette()
    make_sound()
    make_charmap()
