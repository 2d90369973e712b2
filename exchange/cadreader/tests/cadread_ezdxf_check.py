#!/usr/bin/python3
"""The DXF road of libCadReader.so judged by ezdxf.

1. Drawings written by ezdxf (nested and arrayed inserts, arcs seen from
   below, bulged polylines, splines, ellipses, dimensions, texts, paper
   space) go through `host cadread`; the part file's geometry must cover
   ezdxf's own exploded geometry and lie on it (sampled both ways, after
   both are moved to their lower-left corner).
2. Collinear pieces and co-circular arcs in random order give as many
   lines and arcs as an independent union of their intervals.
3. Every DXF of librecad-data converts (`cadreader_probe`, one process)
   with the extents ezdxf gives for the same geometry.

usage: cadread_ezdxf_check.py HOST PROBE WORKDIR
"""
import math
import os
import random
import struct
import subprocess
import sys

import ezdxf
from ezdxf import path as ezpath
from ezdxf import recover

HOST, PROBE, WORK = sys.argv[1], sys.argv[2], sys.argv[3]
os.makedirs(os.path.join(WORK, "c", "tmp"), exist_ok=True)
ENV = dict(os.environ, KORVEN_ROOT=WORK)
CHORD = 0.05      # the drawing library's chord tolerance
EXACT = 2e-3      # float precision of the part file plus ezdxf's flattening
SKIP = {"TEXT", "MTEXT", "HATCH", "ATTDEF", "ATTRIB", "IMAGE", "VIEWPORT", "DIMENSION", "MLINE", "LEADER",
        "MULTILEADER", "WIPEOUT", "OLE2FRAME", "TOLERANCE", "RAY", "XLINE", "REGION", "3DSOLID", "BODY",
        "SURFACE", "MESH", "ACAD_TABLE", "UNDERLAY", "PDFUNDERLAY", "DWFUNDERLAY", "DGNUNDERLAY"}
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


def read_part(path):
    b = open(path, "rb").read()
    (version,) = struct.unpack_from("<H", b, 0)
    width, height = struct.unpack_from("<ff", b, 2)
    (n,) = struct.unpack_from("<I", b, 97)
    recs = []
    for i in range(n):
        at = 101 + 93 * i
        kind = b[at]
        (flags,) = struct.unpack_from("<I", b, at + 5)
        x, y = struct.unpack_from("<ff", b, at + 9)
        p = struct.unpack_from("<9f", b, at + 21)
        recs.append((kind, flags, x, y, p))
    return version, width, height, recs


def part_samples(recs):
    """Segments and (x, y, tol) samples of the part file's elements."""
    segs, samples = [], []
    for kind, _, x, y, p in recs:
        if kind == 4:
            a, b = (x, y), (x + p[0], y + p[1])
            segs.append((a, b))
            samples += [(a[0], a[1], EXACT), (b[0], b[1], EXACT),
                        ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, CHORD + EXACT)]
        elif kind in (5, 1):
            r, a0, sw = (p[0], p[1], p[2]) if kind == 5 else (p[0], 0.0, 2 * math.pi)
            n = max(8, int(abs(sw) * r / 0.02) + 1)
            pts = [(x + r * math.cos(a0 + sw * i / n), y + r * math.sin(a0 + sw * i / n)) for i in range(n + 1)]
            segs += list(zip(pts, pts[1:]))
            samples += [(px, py, EXACT) for px, py in pts]
        elif kind == 25:
            a1, a2, ang = p[0], p[1], p[2]
            c, s = math.cos(ang), math.sin(ang)
            pts = []
            for i in range(721):
                t = 2 * math.pi * i / 720
                u, w = a1 / 2 * math.cos(t), a2 / 2 * math.sin(t)
                pts.append((x + c * u - s * w, y + s * u + c * w))
            segs += list(zip(pts, pts[1:]))
            samples += [(px, py, EXACT) for px, py in pts]
        elif kind == 17:
            segs.append(((x, y), (x, y)))
            samples.append((x, y, EXACT))
    return segs, samples


def exploded(entities):
    for e in entities:
        if e.dxftype() == "INSERT":
            for cell in e.multi_insert():
                yield from exploded(cell.virtual_entities())
        else:
            yield e


def ezdxf_samples(entities):
    segs, samples = [], []
    for e in exploded(entities):
        t = e.dxftype()
        if t in SKIP:
            continue
        if t == "POINT":
            p = e.dxf.location
            segs.append(((p.x, p.y), (p.x, p.y)))
            samples.append((p.x, p.y, EXACT))
            continue
        try:
            if t in ("CIRCLE", "ARC", "ELLIPSE", "SPLINE"):
                pts = [(v.x, v.y) for v in e.flattening(0.0002)]
            else:
                pts = [(v.x, v.y) for v in ezpath.make_path(e).flattening(0.0002)]
        except Exception:  # an entity ezdxf itself cannot draw
            continue
        n = e.dxf.extrusion if e.dxf.hasattr("extrusion") else None
        slanted = n is not None and (abs(n.x) > 1e-9 or abs(n.y) > 1e-9)
        tol = CHORD + EXACT if t in ("SPLINE", "ELLIPSE") or slanted else EXACT
        segs += list(zip(pts, pts[1:]))
        samples += [(x, y, tol) for x, y in pts]
    return segs, samples


def seg_distance(p, a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    l2 = dx * dx + dy * dy
    t = 0.0 if l2 == 0 else max(0.0, min(1.0, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / l2))
    return math.hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dy)


class Grid:
    def __init__(self, segs, cell=1.0):
        self.cell, self.cells = cell, {}
        for a, b in segs:
            for i in range(int(math.floor(min(a[0], b[0]) / cell)), int(math.floor(max(a[0], b[0]) / cell)) + 1):
                for j in range(int(math.floor(min(a[1], b[1]) / cell)), int(math.floor(max(a[1], b[1]) / cell)) + 1):
                    self.cells.setdefault((i, j), []).append((a, b))

    def near(self, p, tol):
        i, j = int(math.floor(p[0] / self.cell)), int(math.floor(p[1] / self.cell))
        for di in (-1, 0, 1):
            for dj in (-1, 0, 1):
                for a, b in self.cells.get((i + di, j + dj), ()):
                    if seg_distance(p, a, b) <= tol:
                        return True
        return False


def moved(segs, samples):
    xs = [x for s in segs for x in (s[0][0], s[1][0])]
    ys = [y for s in segs for y in (s[0][1], s[1][1])]
    mx, my = (min(xs), min(ys)) if xs else (0.0, 0.0)
    return ([((a[0] - mx, a[1] - my), (b[0] - mx, b[1] - my)) for a, b in segs],
            [(x - mx, y - my, t) for x, y, t in samples])


def convert(name, doc):
    src = os.path.join(WORK, name + ".dxf")
    doc.saveas(src)
    out = "c:\\tmp\\" + name + ".prt"
    p = subprocess.run([HOST, "cadread", src, out], capture_output=True, text=True, env=ENV, timeout=120)
    check(p.returncode == 0, f"{name}: cadread failed: {p.stderr.strip()}")
    if p.returncode != 0:
        return None
    return read_part(os.path.join(WORK, "c", "tmp", name + ".prt"))


def compare(name, doc):
    part = convert(name, doc)
    if part is None:
        return None
    version, width, height, recs = part
    check(version == 80, f"{name}: version {version}")
    ours, our_pts = part_samples(recs)
    theirs, their_pts = moved(*ezdxf_samples(doc.modelspace()))
    og, tg = Grid(ours), Grid(theirs)
    missing = [s for s in their_pts if not og.near(s[:2], s[2])]
    stray = [s for s in our_pts if not tg.near(s[:2], s[2])]
    check(not missing, f"{name}: {len(missing)} of ezdxf's points not in the part, first {missing[:1]}")
    check(not stray, f"{name}: {len(stray)} part points off ezdxf's geometry, first {stray[:1]}")
    return recs


# ---- 1. shapes --------------------------------------------------------------

doc = ezdxf.new("R2010")
inner = doc.blocks.new("INNER", base_point=(1, 0))
inner.add_line((1, 0), (3, 1))
inner.add_arc((2, 2), 1, 30, 200)
inner.add_lwpolyline([(0, 0, 0, 0, 0.5), (4, 0, 0, 0, -1), (4, 3), (0, 3)], format="xyseb", close=True)
outer = doc.blocks.new("OUTER")
outer.add_blockref("INNER", (5, 5), dxfattribs={"rotation": 30, "xscale": 2, "yscale": 2, "zscale": 2})
outer.add_circle((0, 0), 0.5)
msp = doc.modelspace()
msp.add_blockref("OUTER", (100, 0), dxfattribs={"rotation": 15})
msp.add_blockref("OUTER", (0, 100), dxfattribs={"rotation": -40}).grid(size=(2, 3), spacing=(20, 30))
msp.add_arc((10, 10), 5, 10, 100, dxfattribs={"extrusion": (0, 0, -1)})
msp.add_circle((-10, -10), 3, dxfattribs={"extrusion": (0, 0, -1)})
msp.add_open_spline([(150, 0), (160, 20), (180, -10), (190, 5), (210, 0)], degree=3)
msp.add_ellipse((250, 0), major_axis=(20, 10), ratio=0.4)
msp.add_ellipse((300, 40), major_axis=(0, 15), ratio=0.5, start_param=0.3, end_param=4.0)
msp.add_text("ignored", dxfattribs={"insert": (0, -50)})
doc.layout("Layout1").add_line((0, 0), (999, 999))
msp.add_linear_dim(base=(0, -20), p1=(0, -10), p2=(40, -10)).render()
compare("shapes", doc)

# ---- 2. joins against an independent interval union ------------------------

rng = random.Random(23)
doc = ezdxf.new("R2010")
msp = doc.modelspace()
lines_expected = 0
for (ox, oy, dx, dy) in ((0, 0, 1, 0), (0, 50, 1, 0), (300, 0, 0, 1), (0, 200, 3, 4), (500, 500, 5, -12)):
    pieces = []
    for _ in range(15):
        a = rng.randint(0, 60)
        b = a + rng.randint(1, 8)
        pieces.append((a, b))
        p0, p1 = (ox + a * dx, oy + a * dy), (ox + b * dx, oy + b * dy)
        msp.add_line(*((p0, p1) if rng.random() < 0.5 else (p1, p0)))
    merged = []
    for a, b in sorted(pieces):
        if merged and a <= merged[-1][1]:
            merged[-1][1] = max(merged[-1][1], b)
        else:
            merged.append([a, b])
    lines_expected += len(merged)
arcs_expected = 0
for cx, cy, r in ((700, 100, 30), (800, 100, 10)):
    covered = [False] * 360
    for _ in range(7):
        a = rng.randint(0, 359)
        w = rng.randint(1, 70)
        msp.add_arc((cx, cy), r, a, a + w)
        for d in range(a, a + w):
            covered[d % 360] = True
    runs = sum(1 for d in range(360) if covered[d] and not covered[d - 1])
    arcs_expected += 1 if all(covered) else runs
recs = compare("joins", doc)
if recs is not None:
    check(sum(1 for r in recs if r[0] == 4) == lines_expected,
          f"joins: {sum(1 for r in recs if r[0] == 4)} lines, the interval union gives {lines_expected}")
    check(sum(1 for r in recs if r[0] == 5) == arcs_expected,
          f"joins: {sum(1 for r in recs if r[0] == 5)} arcs, the interval union gives {arcs_expected}")

# ---- 3. librecad-data -------------------------------------------------------

drawings = []
for folder, _, files in os.walk("/usr/share/librecad"):
    drawings += [os.path.join(folder, f) for f in sorted(files) if f.lower().endswith(".dxf")]
check(len(drawings) > 100, f"librecad-data gives {len(drawings)} drawings")
listfile = os.path.join(WORK, "librecad.txt")
with open(listfile, "w") as f:
    f.write("\n".join(drawings) + "\n")
outdir = os.path.join(WORK, "librecad")
os.makedirs(outdir, exist_ok=True)
p = subprocess.run([PROBE, listfile, outdir], capture_output=True, text=True, env=ENV, timeout=1500)
check(p.returncode == 0, f"probe run failed: {p.stderr[-400:]}")
results = p.stdout.splitlines()
check(len(results) == len(drawings), f"probe reported {len(results)} of {len(drawings)} drawings")
for line in results:
    words = line.split()
    n = int(words[1].rstrip(":"))
    name = drawings[n - 1]
    check(words[0] == "ok", f"{name}: {line}")
    if words[0] != "ok":
        continue
    width, height = float(words[3]), float(words[4])
    try:
        judged, _ = recover.readfile(name)  # some of these files need ezdxf's repair
    except Exception as e:
        print(f"note: ezdxf cannot read {name}: {e}")
        continue
    segs, _ = ezdxf_samples(judged.modelspace())
    xs = [x for s in segs for x in (s[0][0], s[1][0])]
    ys = [y for s in segs for y in (s[0][1], s[1][1])]
    ew, eh = (max(xs) - min(xs), max(ys) - min(ys)) if xs else (0.0, 0.0)
    tol = 2 * CHORD + 1e-4 * max(1.0, ew, eh)  # a chord may fall short at both ends
    check(abs(width - ew) <= tol and abs(height - eh) <= tol,
          f"{name}: extents {width} x {height}, ezdxf gives {ew:.6g} x {eh:.6g}")

print(f"{len(drawings)} librecad drawings; {len(failures)} failures")
sys.exit(1 if failures else 0)
