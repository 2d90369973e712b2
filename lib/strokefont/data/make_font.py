#!/usr/bin/env python3
"""Writes the stroke font file font.txt from the public-domain Hershey glyphs.

    make_font.py [HERSHEY.jhf] > font.txt

The input is a Hershey font in the .jhf layout of Debian's hershey-fonts-data
(default: its Roman simplex, rowmans.jhf): one glyph per line for ASCII 32
upwards, each a glyph number, a vertex count, the left and right bounds and
the vertices, every coordinate a character offset from 'R', " R" lifting the
pen. Only ASCII 32 to 126 are written, as font 0.

Glyph units: the cell is 100 high from the base line; capitals (Hershey y -12
to 9) fill it, descenders go below the base line. Each glyph is a width-only
first stroke word (its advance width) and one polyline stroke per pen-down
run: type 1 runs that go on while a run is longer than a stroke word can
count, a type 2 run that ends and lifts.
"""
import sys

DEFAULT = "/usr/share/hershey-fonts/rowmans.jhf"
SCALE = 100.0 / 21.0   # capital height in Hershey units -> glyph units
BASE = 9               # Hershey y of the base line (y grows downwards)


def glyph_lines(path):
    """The glyph records; a record longer than one line continues on the next."""
    text = open(path, encoding="ascii").read().split("\n")
    records, current, need = [], "", 0
    for line in text:
        if not current:
            if not line.strip():
                continue
            current = line
            need = 8 + 2 * int(line[5:8])
        else:
            current += line
        if len(current) >= need:
            records.append(current[:need])
            current = ""
    return records


def strokes_of(record):
    count = int(record[5:8])
    pairs = [record[8 + 2 * i: 10 + 2 * i] for i in range(count)]
    left, right = ord(pairs[0][0]) - 82, ord(pairs[0][1]) - 82
    runs, run = [], []
    for p in pairs[1:]:
        if p == " R":
            if run:
                runs.append(run)
            run = []
        else:
            run.append((ord(p[0]) - 82, ord(p[1]) - 82))
    if run:
        runs.append(run)
    return left, right, runs


def unit(v):
    return int(round(v * SCALE))


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else DEFAULT
    records = glyph_lines(path)
    out = ["Stroke font 0: ASCII 32-126 from the Hershey Fonts (Roman simplex), made by make_font.py."]
    for index, record in enumerate(records):
        code = 32 + index
        if code > 126:
            break
        left, right, runs = strokes_of(record)
        out.append("L %d;T 0;N 0;W %d;" % (code, unit(right - left)))
        for run in runs:
            points = [(unit(x - left), unit(BASE - y) - 50) for x, y in run]
            # Repeated points add nothing to a polyline.
            pts = [points[0]]
            for p in points[1:]:
                if p != pts[-1]:
                    pts.append(p)
            if len(pts) < 2:
                continue
            while pts:
                chunk = pts[:16]
                last = len(pts) <= 16
                kind = 2 if last else 1
                words = ["T %d;N %d;W 0;" % (kind, len(chunk) - 1)]
                words += ["X %d;Y %d;" % p for p in chunk]
                out.append("".join(words))
                # A run that goes on starts again at its last point.
                pts = [] if last else pts[15:]
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
