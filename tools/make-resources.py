#!/usr/bin/env python3
"""Draws the program's own pictures: the icon, the pointing-hand cursor and the eleven
toolbar images (32 x 32, 16 colours, background 0xC0C0C0 as the mask colour).
The output is committed; run this again only to change a picture."""
import os
import struct
import sys

# The 16 colours of the standard VGA palette, as (r, g, b).
PALETTE = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
           (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
           (255, 0, 255), (0, 255, 255), (255, 255, 255)]
# One character per palette entry in the drawings; '.' is the mask colour (light grey).
KEYS = {'k': 0, 'r': 1, 'g': 2, 'y': 3, 'n': 4, 'm': 5, 't': 6, '.': 7, 'd': 8, 'R': 9, 'G': 10, 'Y': 11,
        'B': 12, 'M': 13, 'C': 14, 'w': 15}

# 16 x 16 drawings, doubled to 32 x 32.
DRAWINGS = {
    'backup': [  # a floppy disk with an arrow into it
        "................", ".nnnnnnnnnnnnn..", ".nnwwwwwwwwwnn..", ".nnwwwwwwwwwnn..", ".nnwwwRRwwwwnn..",
        ".nnwwwRRwwwwnn..", ".nnwRRRRRRwwnn..", ".nnwwRRRRwwwnn..", ".nnwwwRRwwwwnn..", ".nnnnnnnnnnnnn..",
        ".nnnddddddddnn..", ".nnnddkkddddnn..", ".nnnddkkddddnn..", ".nnnddddddddnn..", "..nnnnnnnnnnnn..",
        "................"],
    'add': [
        "................", "..wwwwwwwww.....", "..wkkkkkkwww....", "..wwwwwwwwwww...", "..wkkkkkkkkkw...",
        "..wwwwwwwwwww...", "..wkkkkkkkkkw...", "..wwwwwwwwGGw...", "..wkkkkkkkGGw...", "..wwwwwGGGGGGG..",
        "..wkkkkGGGGGGG..", "..wwwwwwwwGGw...", "..wwwwwwwwGGw...", "..wwwwwwwwwww...", "................",
        "................"],
    'delete': [
        "................", "..wwwwwwwww.....", "..wkkkkkkwww....", "..wwwwwwwwwww...", "..wkkkkkkkkkw...",
        "..wwwwwwwwwww...", "..wkkkRkkkkRw...", "..wwwwwRwwRww...", "..wkkkkkRRkkw...", "..wwwwwwRRwww...",
        "..wkkkkRkkRkw...", "..wwwwRwwwwRw...", "..wwwwwwwwwww...", "..wwwwwwwwwww...", "................",
        "................"],
    'open': [
        "................", "................", "...yyyy.........", "..yYYYYy........", ".yYYYYYYyyyyyy..",
        ".yYYYYYYYYYYYy..", ".yYYYyyyyyyyyyy.", ".yYYyYYYYYYYYYy.", ".yYyYYYYYYYYYy..", ".yyYYYYYYYYYYy..",
        ".yYYYYYYYYYYy...", ".yyyyyyyyyyyy...", "................", "................", "................",
        "................"],
    'save': [
        "................", ".nnnnnnnnnnnnn..", ".nnwwwwwwwwwnn..", ".nnwkkkkkkkwnn..", ".nnwwwwwwwwwnn..",
        ".nnwkkkkkkkwnn..", ".nnwwwwwwwwwnn..", ".nnnnnnnnnnnnn..", ".nnnddddddddnn..", ".nnnddkkddddnn..",
        ".nnnddkkddddnn..", ".nnnddkkddddnn..", ".nnnddddddddnn..", "..nnnnnnnnnnnn..", "................",
        "................"],
    'clear': [
        "................", "..wwwwwwwww.....", "..wwwwwwwwww....", "..wwwwwwwwwww...", "..wwwwwwwwwww...",
        "..wwwwwwwwwww...", "..wwwwwwwMMMM...", "..wwwwwwMMMMMM..", "..wwwwwMMMMMMd..", "..wwwwMMMMMMd...",
        "..wwwwwMMMMd....", "..wwwwwwMMd.....", "..wwwwwwwwwww...", "..wwwwwwwwwww...", "................",
        "................"],
    'system': [
        "................", ".dddddddddddd...", ".dnnnnnnnnnnd...", ".dnCCCCCCCCnd...", ".dnCCCCCCCCnd...",
        ".dnCCCCCCCCnd...", ".dnCCCCCCCCnd...", ".dnnnnnnnnnnd...", ".dddddddddddd...", ".....dddd.......",
        "...dddddddd.....", "................", ".wwwwwwwwwwwwww.", ".wddddddddddddw.", ".wwwwwwwwwwwwww.",
        "................"],
    'selectall': [
        "................", ".BBBBBBBBBBBBBB.", ".BwwwwwwwwwwwwB.", ".BBBBBBBBBBBBBB.", ".BwwwwwwwwwwwwB.",
        ".BBBBBBBBBBBBBB.", ".BwwwwwwwwwwwwB.", ".BBBBBBBBBBBBBB.", ".BwwwwwwwwwwwwB.", ".BBBBBBBBBBBBBB.",
        ".BwwwwwwwwwwwwB.", ".BBBBBBBBBBBBBB.", "................", "................", "................",
        "................"],
    'test': [
        "................", "..wwwwwwwww.....", "..wkkkkkkwww....", "..wwwwwwwwwww...", "..wkkkkkkkkkwG..",
        "..wwwwwwwwwwGG..", "..wkkkkkkkkGGw..", "..wwwwwwwwGGww..", "..wGkkkkkGGkkw..", "..wGGwwwGGwwww..",
        "..wwGGwGGwwwww..", "..wwwGGGwwwwww..", "..wwwwGwwwwwww..", "..wwwwwwwwwww...", "................",
        "................"],
    'settings': [
        "................", ".......dd.......", "...d..dddd..d...", "..dddddddddddd..", "...dddddddddd...",
        "...dddwwwwddd...", ".ddddww..wwdddd.", ".dddw......wddd.", ".dddw......wddd.", ".ddddww..wwdddd.",
        "...dddwwwwddd...", "...dddddddddd...", "..dddddddddddd..", "...d..dddd..d...", ".......dd.......",
        "................"],
    'help': [
        "................", ".....nnnnnn.....", "....nnnnnnnn....", "...nnn....nnn...", "...nn......nn...",
        "..........nnn...", ".........nnn....", "........nnn.....", ".......nnn......", ".......nn.......",
        ".......nn.......", "................", ".......nn.......", ".......nn.......", "................",
        "................"],
    'icon': [  # a sleeping squirrel's moon and its "z z"
        "................", ".....YYYY.......", "...YYYYY....kkk.", "..YYYYY.......k.", "..YYYY.......k..",
        ".YYYY.......kkk.", ".YYYY...........", ".YYYY.....kk....", ".YYYY......k....", ".YYYYY....kk....",
        "..YYYYY.........", "..YYYYYYY...YY..", "...YYYYYYYYYY...", ".....YYYYYYY....", "................",
        "................"],
}

TOOLBAR = ['backup', 'add', 'delete', 'open', 'save', 'clear', 'system', 'selectall', 'test', 'settings', 'help']


def pixels(name, size=32):
    rows = DRAWINGS[name]
    step = 16 // (size // 16) if size < 16 else None
    out = []
    for y in range(size):
        row = rows[y * 16 // size]
        out.append([KEYS[row[x * 16 // size]] for x in range(size)])
    return out


def dib_4bpp(px, with_mask):
    """A 4-bit DIB (bottom-up); for icons the height is doubled and an AND mask follows."""
    size = len(px)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2 if with_mask else size, 1, 4, 0, 0, 0, 0, 16, 0)
    pal = b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in PALETTE)
    # Windows draws an icon as (screen AND mask) XOR image: a transparent pixel must be black
    # in the image, or every draw inverts the background behind it into a coloured square.
    shown = [[0 if with_mask and c == 7 else c for c in row] for row in px]
    xor = b''
    for row in reversed(shown):
        line = bytes((row[i] << 4) | row[i + 1] for i in range(0, size, 2))
        xor += line + b'\0' * ((4 - len(line) % 4) % 4)
    data = header + pal + xor
    if with_mask:
        for row in reversed(px):
            bits = 0
            line = b''
            for x, c in enumerate(row):
                bits = (bits << 1) | (1 if c == 7 else 0)
                if x % 8 == 7:
                    line += bytes([bits])
                    bits = 0
            data += line + b'\0' * ((4 - len(line) % 4) % 4)
    return data


def write_bmp(path, px):
    dib = dib_4bpp(px, False)
    header = struct.pack('<2sIHHI', b'BM', 14 + len(dib), 0, 0, 14 + 40 + 64)
    with open(path, 'wb') as f:
        f.write(header + dib)


def write_icon(path, name):
    images = [dib_4bpp(pixels(name, s), True) for s in (32, 16)]
    head = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b''
    for s, img in zip((32, 16), images):
        entries += struct.pack('<BBBBHHII', s, s, 16, 0, 1, 4, len(img), offset)
        offset += len(img)
    with open(path, 'wb') as f:
        f.write(head + entries + b''.join(images))


HAND = [  # 32 x 32 monochrome, hot spot at column 6, row 1 (the fingertip)
    "......XX........................", ".....X..X.......................", ".....X..X.......................",
    ".....X..X.......................", ".....X..X.......................", ".....X..XXX.....................",
    ".....X..X..XXX..................", ".....X..X..X..XX................", ".XX..X..X..X..X.X...............",
    "X..X.X........X..X..............", "X...XX...........X..............", ".X...X...........X..............",
    "..X..............X..............", "..X..............X..............", "...X............X...............",
    "....X...........X...............", "....X..........X................", ".....X.........X................",
    ".....XXXXXXXXXXX................"] + ["................................"] * 13


def write_cursor(path):
    size = 32
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 1, 0, 0, 0, 0, 2, 0)
    pal = struct.pack('<BBBBBBBB', 0, 0, 0, 0, 255, 255, 255, 0)
    xor = b''
    andm = b''
    for row in reversed(HAND):
        # Outline black, inside of the hand white, outside transparent.
        inside = False
        first, last = row.find('X'), row.rfind('X')
        xbits = abits = 0
        xl = al = b''
        for x, ch in enumerate(row):
            filled = first != -1 and first <= x <= last
            if ch == 'X':
                xb, ab = 0, 0
            elif filled:
                xb, ab = 1, 0
            else:
                xb, ab = 0, 1
            xbits = (xbits << 1) | xb
            abits = (abits << 1) | ab
            if x % 8 == 7:
                xl += bytes([xbits])
                al += bytes([abits])
                xbits = abits = 0
        xor += xl
        andm += al
    img = header + pal + xor + andm
    head = struct.pack('<HHH', 0, 2, 1)
    entry = struct.pack('<BBBBHHII', size, size, 2, 0, 6, 1, len(img), 22)
    with open(path, 'wb') as f:
        f.write(head + entry + img)


def main(out):
    os.makedirs(out, exist_ok=True)
    write_icon(os.path.join(out, 'nemuris.ico'), 'icon')
    write_cursor(os.path.join(out, 'hand.cur'))
    for i, name in enumerate(TOOLBAR, 1):
        write_bmp(os.path.join(out, 'toolbar%02d.bmp' % i), pixels(name))


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'resources'))
