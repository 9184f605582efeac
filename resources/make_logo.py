#!/usr/bin/env python3
"""Draws the program's icon (a white pen over a line on a blue rounded square)
and writes it as a Windows icon file with several sizes.

Usage: make_logo.py OUTPUT.ico

Only the standard library: each size is sampled 4 x 4 times per pixel and
stored as a 32-bit bottom-up bitmap with its (empty) transparency mask.
"""
import math
import struct
import sys

SIZES = (16, 24, 32, 48, 64)
SAMPLES = 4
TOP = (0x4C, 0x8B, 0xF5)
BOTTOM = (0x23, 0x56, 0xAA)


def in_rounded_square(x, y, inset=0.04, radius=0.2):
    lo, hi = inset + radius, 1 - inset - radius
    dx = max(lo - x, 0, x - hi)
    dy = max(lo - y, 0, y - hi)
    if x < inset or x > 1 - inset or y < inset or y > 1 - inset:
        return False
    return dx * dx + dy * dy <= radius * radius


def near_segment(x, y, ax, ay, bx, by, half_width):
    vx, vy = bx - ax, by - ay
    t = ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy)
    t = min(1.0, max(0.0, t))
    px, py = ax + t * vx - x, ay + t * vy - y
    return px * px + py * py <= half_width * half_width


def in_triangle(x, y, a, b, c):
    def side(p, q):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])
    s1, s2, s3 = side(a, b), side(b, c), side(c, a)
    return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)


# The pen runs from the lower left up to the upper right.
PEN_FROM = (0.37, 0.63)
PEN_TO = (0.75, 0.25)
PEN_HALF = 0.075
_n = PEN_HALF / math.sqrt(2)
TIP = ((0.23, 0.77), (PEN_FROM[0] + _n, PEN_FROM[1] + _n), (PEN_FROM[0] - _n, PEN_FROM[1] - _n))


def in_pen(x, y):
    return (near_segment(x, y, *PEN_FROM, *PEN_TO, PEN_HALF)
            or in_triangle(x, y, *TIP)
            or near_segment(x, y, 0.22, 0.85, 0.78, 0.85, 0.025))


def pixel(px, py, size):
    """RGBA of one pixel: the share of samples on the square, white where
    they hit the pen."""
    cover = white = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            x = (px + (sx + 0.5) / SAMPLES) / size
            y = (py + (sy + 0.5) / SAMPLES) / size
            if in_rounded_square(x, y):
                cover += 1
                if in_pen(x, y):
                    white += 1
    if cover == 0:
        return (0, 0, 0, 0)
    t = py / max(1, size - 1)
    base = [TOP[i] + (BOTTOM[i] - TOP[i]) * t for i in range(3)]
    w = white / cover
    rgb = [round(base[i] * (1 - w) + 255 * w) for i in range(3)]
    return (rgb[0], rgb[1], rgb[2], round(255 * cover / (SAMPLES * SAMPLES)))


def bitmap(size):
    rows = []
    for py in reversed(range(size)):  # bottom-up
        row = bytearray()
        for px in range(size):
            r, g, b, a = pixel(px, py, size)
            row += bytes((b, g, r, a))
        rows.append(bytes(row))
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    mask_row = ((size + 31) // 32) * 4
    return header + b''.join(rows) + bytes(mask_row * size)


def main():
    images = [bitmap(size) for size in SIZES]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(SIZES, images):
        out += struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b''.join(images)
    with open(sys.argv[1], 'wb') as f:
        f.write(out)


if __name__ == '__main__':
    main()
