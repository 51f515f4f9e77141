#!/usr/bin/env python3
"""The shipped icon draws cleanly on any background: in each of its images every transparent
pixel (AND mask 1) is black in the colour image, since Windows draws an icon as
(screen AND mask) XOR image. Also checks that the committed pictures are what
tools/make-resources.py draws.
    icon_test.py MAKE-RESOURCES.PY RESOURCES-FOLDER"""
import os
import struct
import subprocess
import sys
import tempfile
import unittest

SCRIPT, RESOURCES = sys.argv[1], sys.argv[2]


def icon_images(data):
    """(width, height, palette, colour rows, mask rows) of every image, rows top-down."""
    reserved, kind, count = struct.unpack_from('<HHH', data, 0)
    assert reserved == 0 and kind == 1, 'not an icon file'
    images = []
    for i in range(count):
        w, h, colours, _, planes, bpp, size, offset = struct.unpack_from('<BBBBHHII', data, 6 + 16 * i)
        header_size, dw, dh, _, bits = struct.unpack_from('<IiiHH', data, offset)
        assert (dw, dh, bits) == (w, 2 * h, bpp), 'the directory and the image disagree'
        pal_at = offset + header_size
        palette = [struct.unpack_from('<BBBB', data, pal_at + 4 * c)[:3] for c in range(1 << bits)]
        xor_at = pal_at + 4 * (1 << bits)
        xor_stride = ((w * bits + 31) // 32) * 4
        and_at = xor_at + xor_stride * h
        and_stride = ((w + 31) // 32) * 4
        assert and_at + and_stride * h <= offset + size, 'the mask runs past the image'
        colour_rows, mask_rows = [], []
        for y in range(h):  # bottom-up in the file
            row = data[xor_at + xor_stride * y: xor_at + xor_stride * (y + 1)]
            if bits == 4:
                colour_rows.append([(row[x // 2] >> (4 if x % 2 == 0 else 0)) & 15 for x in range(w)])
            else:
                colour_rows.append([row[x] for x in range(w)])
            mrow = data[and_at + and_stride * y: and_at + and_stride * (y + 1)]
            mask_rows.append([(mrow[x // 8] >> (7 - x % 8)) & 1 for x in range(w)])
        images.append((w, h, palette, colour_rows[::-1], mask_rows[::-1]))
    return images


class ShippedIcon(unittest.TestCase):
    def setUp(self):
        with open(os.path.join(RESOURCES, 'nemuris.ico'), 'rb') as f:
            self.images = icon_images(f.read())

    def test_both_sizes(self):
        self.assertEqual([(32, 32), (16, 16)], [(w, h) for w, h, *_ in self.images])

    def test_transparent_pixels_are_black_in_the_colour_image(self):
        for w, h, palette, colours, masks in self.images:
            transparent = opaque = 0
            for y in range(h):
                for x in range(w):
                    if masks[y][x]:
                        transparent += 1
                        self.assertEqual((0, 0, 0), palette[colours[y][x]], f'{w}x{h} pixel ({x}, {y})')
                    else:
                        opaque += 1
            # A picture on a transparent ground: both kinds of pixel are there.
            self.assertGreater(transparent, w * h // 4, f'{w}x{h}')
            self.assertGreater(opaque, w * h // 8, f'{w}x{h}')

    def test_the_small_image_is_the_large_one_halved(self):
        (_, _, pal32, c32, m32), (_, _, pal16, c16, m16) = self.images
        for y in range(16):
            for x in range(16):
                self.assertEqual(m32[2 * y][2 * x], m16[y][x])
                self.assertEqual(pal32[c32[2 * y][2 * x]], pal16[c16[y][x]])


class CommittedPictures(unittest.TestCase):
    def test_the_script_draws_what_is_committed(self):
        with tempfile.TemporaryDirectory() as out:
            subprocess.run([sys.executable, SCRIPT, out], check=True)
            names = sorted(os.listdir(out))
            self.assertIn('nemuris.ico', names)
            for name in names:
                with open(os.path.join(out, name), 'rb') as a, open(os.path.join(RESOURCES, name), 'rb') as b:
                    self.assertEqual(a.read(), b.read(), name)


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1])
