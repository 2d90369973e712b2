#!/usr/bin/env python3
"""OutWriter drew arcs wrongly (S-curves for circles, a hole as two
half arcs). OutWriter's and PartFetch's pictures of the same part must agree:
each program shows the part in its top view fitted to its window; both
screenshots are scaled to the drawing's inked box and compared cell by cell.

usage: pictures_agree.py OUTWRITER PARTFETCH PART WORKDIR"""
import os
import shutil
import struct
import subprocess
import sys
import zlib


def read_png(path):
    """Width, height and rows of RGB tuples of an 8-bit, non-interlaced PNG."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG")
    pos, idat, w = 8, b"", 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b"IHDR":
            w, h, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or interlace != 0 or colour not in (2, 6):
                raise ValueError("%s: PNG kind %d/%d not read here" % (path, depth, colour))
            bpp = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(h):
        f = raw[i]
        line = bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if f == 1:
                line[x] = (line[x] + a) & 255
            elif f == 2:
                line[x] = (line[x] + b) & 255
            elif f == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return w, h, bpp, rows


def ink(path):
    """Inked pixels of the view (not near white), scroll bars and border left out."""
    w, h, bpp, rows = read_png(path)
    pts = []
    for y in range(8, h - 30):
        r = rows[y]
        for x in range(8, w - 30):
            o = x * bpp
            if r[o] + r[o + 1] + r[o + 2] < 450:
                pts.append((x, y))
    return pts


def cells(pts, n):
    """The inked cells of an n x n grid over the points' box, the outline
    (the box's outer 4 %: the sheet's border and the line above it) left out."""
    x0, x1 = min(p[0] for p in pts), max(p[0] for p in pts)
    y0, y1 = min(p[1] for p in pts), max(p[1] for p in pts)
    out = set()
    for x, y in pts:
        u, v = (x - x0) / max(1, x1 - x0), (y - y0) / max(1, y1 - y0)
        if 0.04 < u < 0.96 and 0.12 < v < 0.96:
            out.add((int(u * n), int(v * n)))
    return out


def covered(a, b, reach):
    near = set((x + dx, y + dy) for x, y in b for dx in range(-reach, reach + 1) for dy in range(-reach, reach + 1))
    return sum(1 for c in a if c in near) / max(1, len(a))


def main():
    outwriter, partfetch, part, work = sys.argv[1:5]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "root"))
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", KORVEN_ROOT=os.path.join(work, "root"))
    shots = {}
    for name, program, lines in (
            ("outwriter", outwriter, ["load-part " + part, "view top", "zoom-all"]),
            ("partfetch", partfetch, ["open " + part, "command zoom-all"])):
        shot = os.path.join(work, name + ".png")
        script = os.path.join(work, name + ".script")
        with open(script, "w") as f:
            f.write("\n".join(lines + ["screenshot " + shot, "quit"]) + "\n")
        subprocess.run([program, "--script", script], env=env, cwd=work, timeout=120, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shots[name] = ink(shot)
        if not shots[name]:
            print(name + ": nothing drawn")
            return 1
    n = 100
    a, b = cells(shots["outwriter"], n), cells(shots["partfetch"], n)
    ab, ba = covered(a, b, 2), covered(b, a, 2)
    print("OutWriter cells near PartFetch ink %.3f, PartFetch cells near OutWriter ink %.3f" % (ab, ba))
    if ab < 0.9 or ba < 0.9:
        print("the two pictures of %s differ" % part)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
