#!/usr/bin/env python3
"""Makes the desktop icons from the program's icon picture (an XPM with one
character a pel): a PNG at the picture's size and one scaled by whole pels.

    xpm2png.py ../tamrind.ico.xpm tamrind-32.png 1
    xpm2png.py ../tamrind.ico.xpm tamrind-64.png 2
"""
import re
import struct
import sys
import zlib


def read_xpm(path):
    rows = re.findall(r'"([^"]*)"', open(path).read())
    width, height, ncolors, cpp = map(int, rows[0].split()[:4])
    colors = {}
    for line in rows[1:1 + ncolors]:
        key, value = line[:cpp], line[cpp:].split()[-1]
        colors[key] = None if value.lower() == "none" else bytes.fromhex(value.lstrip("#"))
    pels = rows[1 + ncolors:1 + ncolors + height]
    if len(pels) != height or any(len(r) != width * cpp for r in pels):
        raise SystemExit("%s: the rows do not match the declared size" % path)
    return width, height, [[colors[r[i:i + cpp]] for i in range(0, len(r), cpp)] for r in pels]


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def write_png(path, width, height, pels, scale):
    raw = bytearray()
    for row in pels:
        line = bytearray(b"\0")
        for rgb in row:
            line += (rgb + b"\xff" if rgb else b"\0\0\0\0") * scale
        raw += bytes(line) * scale
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width * scale, height * scale, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    open(path, "wb").write(png)


if __name__ == "__main__":
    w, h, p = read_xpm(sys.argv[1])
    write_png(sys.argv[2], w, h, p, int(sys.argv[3]) if len(sys.argv) > 3 else 1)
