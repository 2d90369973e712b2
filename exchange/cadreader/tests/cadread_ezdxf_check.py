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

usage: cadread_ezdxf_check.py HOST PROBE WORKDIR [shapes | librecad K/N]
With "shapes" only 1 and 2 run; with "librecad K/N" only 3, on the K-th of
N shares of the drawings (CTest runs the shares side by side).
"""
import math
import os
import random
import struct
import subprocess
import sys

import ezdxf
from ezdxf import recover

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dxfjudge import CHORD, EXACT, ezdxf_samples, moved, part_samples, read_part  # noqa: E402
from judges import Grid, check, failures, librecad_drawings, share  # noqa: E402

HOST, PROBE, WORK = sys.argv[1], sys.argv[2], sys.argv[3]
WHAT = sys.argv[4] if len(sys.argv) > 4 else ""
SHARE = sys.argv[5] if WHAT == "librecad" and len(sys.argv) > 5 else ""
os.makedirs(os.path.join(WORK, "c", "tmp"), exist_ok=True)
ENV = dict(os.environ, KORVEN_ROOT=WORK)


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

def shapes():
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

    # 2. joins against an independent interval union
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

def librecad():
    everything = librecad_drawings()
    check(len(everything) > 100, f"librecad-data gives {len(everything)} drawings")
    drawings = share(everything, SHARE)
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
    print(f"{len(drawings)} of {len(everything)} librecad drawings; {len(failures)} failures")


if WHAT in ("", "shapes"):
    shapes()
if WHAT in ("", "librecad"):
    librecad()
sys.exit(1 if failures else 0)
