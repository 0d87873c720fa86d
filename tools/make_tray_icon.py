#!/usr/bin/env python3
"""Writes PV5Bg's program and tray icon (supervisor/pv5bg.ico): a dark disc with a
green play triangle, at 16 and 32 pixels, 32-bit with alpha."""
import struct
import sys


def pixels(size):
    rows = []
    c = (size - 1) / 2.0
    r = size / 2.0 - 0.5
    for y in range(size):
        row = []
        for x in range(size):
            dx, dy = x - c, y - c
            inside = dx * dx + dy * dy <= r * r
            # Triangle pointing right, about half the disc.
            tx = (x - size * 0.36) / (size * 0.36)
            ty = abs(y - c) / (size * 0.30)
            play = 0.0 <= tx <= 1.0 and ty <= 1.0 - tx
            if not inside:
                row.append((0, 0, 0, 0))
            elif play:
                row.append((0x30, 0xD0, 0x40, 0xFF))  # B, G, R, A
            else:
                row.append((0x30, 0x24, 0x20, 0xFF))
        rows.append(row)
    return rows


def icon_image(size):
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    body = bytearray()
    for row in reversed(pixels(size)):  # bottom-up
        for b, g, r, a in row:
            body += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4
    for row in reversed(pixels(size)):
        bits = bytearray(mask_stride)
        for x, p in enumerate(row):
            if p[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        body += bits
    return header + bytes(body)


def main(path):
    sizes = (16, 32)
    images = [icon_image(s) for s in sizes]
    out = bytearray(struct.pack('<HHH', 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for s, img in zip(sizes, images):
        out += struct.pack('<BBBBHHII', s, s, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    for img in images:
        out += img
    with open(path, 'wb') as f:
        f.write(out)


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'supervisor/pv5bg.ico')
