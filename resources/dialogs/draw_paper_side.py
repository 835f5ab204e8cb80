#!/usr/bin/env python3
"""Draws bitmaps/528.png, the paper page's side picture for landscape paper,
from bitmaps/409.png (the one for portrait paper): the same background, the
page lying on its long side about the same centre, its photo widened to the
page's new shape. The sun is taken out before the widening and put back at
its place, scaled the same both ways, so that it stays round."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
BORDER = (90, 90, 90)
WHITE = (255, 255, 255)
SUN = (0xFA, 0xC8, 0x3C)


def read_png(path):
    data = open(path, 'rb').read()
    pos, idat = 8, b''
    while pos < len(data):
        n, = struct.unpack('>I', data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b'IHDR':
            w, h, depth, ctype = struct.unpack('>IIBB', body[:10])
            assert depth == 8 and ctype in (2, 6)
        elif kind == b'IDAT':
            idat += body
    bpp = 3 if ctype == 2 else 4
    raw, stride, p = zlib.decompress(idat), w * bpp, 0
    prev, rows = bytearray(stride), []
    for _ in range(h):
        f, line = raw[p], bytearray(raw[p + 1:p + 1 + stride])
        p += 1 + stride
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(w)])
        prev = line
    return rows


def write_png(path, rows):
    h, w = len(rows), len(rows[0])
    raw = b''.join(b'\0' + bytes(v for px in row for v in px) for row in rows)

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))

    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) +
                chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def bounds(rows, keep):
    pts = [(x, y) for y, row in enumerate(rows) for x, px in enumerate(row) if keep(x, y, px)]
    return (min(p[0] for p in pts), min(p[1] for p in pts), max(p[0] for p in pts) + 1,
            max(p[1] for p in pts) + 1)


def main():
    rows = read_png(os.path.join(HERE, 'bitmaps', '409.png'))
    h, w = len(rows), len(rows[0])
    ground = [row[0] for row in rows]  # the background changes from row to row only
    page = bounds(rows, lambda x, y, px: px != ground[y])
    photo = bounds(rows, lambda x, y, px: px not in (ground[y], WHITE, BORDER))
    margin = photo[0] - page[0]
    out = [[ground[y]] * w for y in range(h)]
    pw, ph = page[2] - page[0], page[3] - page[1]
    cx, cy = page[0] + pw // 2, page[1] + ph // 2
    left, top = cx - ph // 2, cy - pw // 2
    for y in range(top, top + pw):
        for x in range(left, left + ph):
            edge = x in (left, left + ph - 1) or y in (top, top + pw - 1)
            out[y][x] = BORDER if edge else WHITE
    # The photo keeps the side margins and its top one; below it the margin
    # keeps the share of the page it had.
    sw, sh = photo[2] - photo[0], photo[3] - photo[1]
    dw = ph - 2 * margin
    dh = round((pw - margin) * (photo[3] - page[1]) / ph) - margin
    sun = bounds(rows, lambda x, y, px: px == SUN)

    def without_sun(x, y):
        # The sky is one colour across each row.
        return rows[y][sun[0] - 1] if rows[y][x] == SUN else rows[y][x]

    for y in range(dh):
        for x in range(dw):
            out[top + margin + y][left + margin + x] = without_sun(photo[0] + x * sw // dw, photo[1] + y * sh // dh)
    # The page's shorter side decides the sun's size, as it does the photo's height.
    scale = dh / sh
    uw, uh = sun[2] - sun[0], sun[3] - sun[1]
    tw, th = max(1, round(uw * scale)), max(1, round(uh * scale))
    cx = (sun[0] + uw / 2 - photo[0]) * dw / sw
    cy = (sun[1] + uh / 2 - photo[1]) * dh / sh
    x0, y0 = round(cx - tw / 2), round(cy - th / 2)
    for y in range(th):
        for x in range(tw):
            if rows[sun[1] + (2 * y + 1) * uh // (2 * th)][sun[0] + (2 * x + 1) * uw // (2 * tw)] == SUN:
                out[top + margin + y0 + y][left + margin + x0 + x] = SUN
    write_png(os.path.join(HERE, 'bitmaps', '528.png'), out)


if __name__ == '__main__':
    main()
