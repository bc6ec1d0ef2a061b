#!/usr/bin/env python3
"""Writes the start dialog's picture (picture.bmp, a 92 x 302 pixel
run-length coded 8-bit bitmap: a blue gradient with a box) and the module's
icon (module.ico, 32 x 32 and 16 x 16 pixels, 16 colours) next to this file.
Both are checked in; run this again only to change them."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def picture():
    width, height = 92, 302
    colours = []
    for i in range(32):  # the gradient, light at the top
        colours.append((40 + i * 3, 70 + i * 4, 120 + i * 4))
    colours += [(255, 255, 255), (200, 150, 40), (120, 80, 20)]
    white, box, edge = 32, 33, 34

    def pixel(x, y):
        # A box with a lid near the top, drawn in flat colours.
        if 36 <= y <= 40 and 16 <= x <= 75:
            return edge
        if 40 < y <= 90 and 20 <= x <= 71:
            if x in (20, 71) or y == 90:
                return edge
            return white if 43 <= y <= 46 and 40 <= x <= 51 else box
        return 31 - (y * 32) // height

    data = bytearray()
    for row in range(height):  # bottom-up rows
        y = height - 1 - row
        x = 0
        while x < width:
            c = pixel(x, y)
            n = 1
            while x + n < width and n < 255 and pixel(x + n, y) == c:
                n += 1
            data += bytes((n, c))
            x += n
        data += b"\0\0"
    data[-2:] = b"\0\1"  # the last row ends the bitmap
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in colours)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 1, len(data), 2835, 2835, len(colours),
                       len(colours))
    offset = 14 + len(info) + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    return header + info + palette + data


def icon_image(size):
    palette = [(0, 0, 0), (40, 70, 120), (200, 150, 40), (120, 80, 20), (255, 255, 255)] + [(0, 0, 0)] * 11
    s = size / 32

    def pixel(x, y):  # y from the top
        if 6 * s <= y < 9 * s and 2 * s <= x < 30 * s:
            return 3
        if 9 * s <= y < 28 * s and 4 * s <= x < 28 * s:
            if 12 * s <= y < 15 * s and 12 * s <= x < 20 * s:
                return 4
            return 2
        return 0

    xor = bytearray()
    mask = bytearray()
    mask_row_bytes = ((size + 31) // 32) * 4
    for row in range(size):
        y = size - 1 - row
        for x in range(0, size, 2):
            xor.append(pixel(x, y) << 4 | pixel(x + 1, y))
        bits = bytearray(mask_row_bytes)
        for x in range(size):
            if pixel(x, y) == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    pal = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    return info + pal + xor + mask


def icon():
    images = [icon_image(32), icon_image(16)]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip((32, 16), images):
        out += struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(image), offset)
        offset += len(image)
    return out + b"".join(images)


with open(os.path.join(here, "picture.bmp"), "wb") as f:
    f.write(picture())
with open(os.path.join(here, "module.ico"), "wb") as f:
    f.write(icon())
