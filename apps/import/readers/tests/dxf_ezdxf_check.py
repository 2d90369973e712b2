#!/usr/bin/python3
"""DXF reading judged by ezdxf: drawings written by ezdxf are read by
`host import-drawing`; the counts and extents it prints must match what
ezdxf's own expansion gives, spline and ellipse vertices must lie on the
true curves, the same drawing saved in every version must give the same
wireframe, binary DXF and damaged files are refused without output, and
every DXF of librecad-data converts.

usage: dxf_ezdxf_check.py HOST WORKDIR
"""
import math
import os
import subprocess
import sys

import ezdxf
from ezdxf.math import Vec3
from judges import check, failures, librecad_drawings

HOST, WORK = sys.argv[1], sys.argv[2]
os.makedirs(WORK, exist_ok=True)


def run(*args, timeout=60):
    p = subprocess.run([HOST, *args], capture_output=True, text=True, timeout=timeout)
    return p.returncode, p.stdout, p.stderr


def summary(out):
    d = {}
    for line in out.splitlines():
        k, _, v = line.partition(": ")
        d[k] = v
    return d


def imp_records(path):
    recs = []
    with open(path) as f:
        for line in f:
            w = line.split()
            recs.append((int(w[0]), [float(x) for x in w[1:]]))
    return recs


def expected(msp):
    """Counts and extents from ezdxf's own expansion of the model space."""
    lines = arcs = circles = points = 0
    pts = []

    def take(e):
        nonlocal lines, arcs, circles, points
        t = e.dxftype()
        if t == "LINE":
            lines += 1
            pts.extend([Vec3(e.dxf.start), Vec3(e.dxf.end)])
        elif t == "POINT":
            points += 1
            pts.append(Vec3(e.dxf.location))
        elif t == "CIRCLE":
            circles += 1
            pts.extend(e.flattening(1e-6))
        elif t == "ARC":
            span = (e.dxf.end_angle - e.dxf.start_angle) % 360.0
            if span == 0.0:
                circles += 1
            else:
                arcs += 1
            pts.extend(e.flattening(1e-6))
        elif t in ("LWPOLYLINE", "POLYLINE"):
            for v in e.virtual_entities():
                take(v)
        elif t == "INSERT":
            for one in e.multi_insert():
                for v in one.virtual_entities():
                    take(v)

    for e in msp:
        take(e)
    lo = Vec3(min(p.x for p in pts), min(p.y for p in pts), min(p.z for p in pts))
    hi = Vec3(max(p.x for p in pts), max(p.y for p in pts), max(p.z for p in pts))
    return lines, arcs, circles, points, lo, hi


def texts(entities):
    """TEXT entities of ezdxf's expansion (inserts and their arrays): every
    cell of an array carries the whole block, its notes and nested inserts
    included."""
    n = 0
    for e in entities:
        if e.dxftype() == "TEXT":
            n += 1
        elif e.dxftype() == "INSERT":
            for one in e.multi_insert():
                n += texts(one.virtual_entities())
    return n


def listed(insert):
    """Entries of the block list for one insert as ezdxf expands it: the
    insert (an array as a whole) and every nested insert in every cell."""
    n = 1
    for one in insert.multi_insert():
        n += sum(listed(v) for v in one.virtual_entities() if v.dxftype() == "INSERT")
    return n


def plain_drawing(version):
    doc = ezdxf.new(version)
    msp = doc.modelspace()
    msp.add_line((0, 0, 0), (10, 0, 0), dxfattribs={"layer": "EDGE"})
    msp.add_line((10, 0, 0), (10, 5, 2), dxfattribs={"layer": "EDGE"})
    msp.add_circle((4, 3), 1.5, dxfattribs={"layer": "HOLES"})
    msp.add_arc((7, 3), 1.0, 30, 250)
    msp.add_arc((2, 8), 2.0, 0, 90, dxfattribs={"extrusion": (0, 0, -1)})
    msp.add_point((12, 12, 0))
    pl = msp.add_polyline2d([(0, 10), (3, 10), (3, 13)], dxfattribs={"closed": True})
    pl.vertices[0].dxf.bulge = 0.5
    pl.vertices[1].dxf.bulge = -1.0
    msp.add_polyline3d([(20, 0, 0), (21, 1, 2), (22, 0, 4)])
    return doc


# 1. Counts and extents of plain geometry, and one wireframe for every version.
wireframes = {}
for version in ("R12", "R2000", "R2007", "R2018"):
    doc = plain_drawing(version)
    path = os.path.join(WORK, f"plain_{version}.dxf")
    doc.saveas(path)
    out_imp = os.path.join(WORK, f"plain_{version}.imp")
    rc, out, err = run("import-drawing", path, out_imp)
    check(rc == 0, f"{version}: exit {rc}: {err}")
    if rc != 0:
        continue
    s = summary(out)
    lines, arcs, circles, points, lo, hi = expected(doc.modelspace())
    got = (int(s["lines"]), int(s["arcs"]), int(s["circles"]), int(s["points"]))
    check(got == (lines, arcs, circles, points), f"{version}: counts {got} != {(lines, arcs, circles, points)}")
    ext = [float(x) for x in s["extents"].split()]
    want = [lo.x, lo.y, lo.z, hi.x, hi.y, hi.z]
    check(all(abs(a - b) < 1e-5 for a, b in zip(ext, want)), f"{version}: extents {ext} != {want}")
    with open(out_imp) as f:
        wireframes[version] = f.read()
check(len(set(wireframes.values())) == 1, "the versions give different wireframes")

# 2. Bulged and extruded light-weight polylines, rational splines, ellipses,
#    text and paper space.
doc = ezdxf.new("R2010")
msp = doc.modelspace()
msp.add_lwpolyline([(0, 0, 0, 0, 0.4), (5, 0, 0, 0, 0), (5, 5, 0, 0, -0.7), (0, 5)], format="xyseb",
                   dxfattribs={"closed": True, "elevation": 2.0})
msp.add_lwpolyline([(0, 0), (4, 0, 0, 0, 1.0), (4, 4)], format="xyseb", dxfattribs={"extrusion": (0, 0, -1)})
ctrl = [(0, 0, 0), (2, 5, 0), (6, 5, 1), (9, 0, 0), (12, 3, 0)]
spline = msp.add_rational_spline(ctrl, [1, 3, 0.5, 2, 1], degree=3)
ellipse = msp.add_ellipse((30, 0, 0), major_axis=(4, 1, 0), ratio=0.4, start_param=0.3, end_param=4.0)
msp.add_text("NOTE", dxfattribs={"insert": (50, 50)})
dim = msp.add_linear_dim(base=(500, 530), p1=(500, 500), p2=(560, 500))
dim.render()
paper = doc.layout("Layout1")
paper.add_line((100, 100), (200, 200))
path = os.path.join(WORK, "curves.dxf")
doc.saveas(path)
out_imp = os.path.join(WORK, "curves.imp")
rc, out, err = run("import-drawing", "--tolerance", "0.01", path, out_imp)
check(rc == 0, f"curves: exit {rc}: {err}")
if rc == 0:
    s = summary(out)
    # The two polylines as ezdxf expands them.
    exp = expected([e for e in msp if e.dxftype() == "LWPOLYLINE"])
    check(int(s["arcs"]) == exp[1], f"curves: arcs {s['arcs']} != {exp[1]}")
    recs = imp_records(out_imp)
    ext = [float(x) for x in s["extents"].split()]
    check(ext[3] < 100 and ext[4] < 50, f"curves: paper space, text or dimension reached the extents {ext}")
    check(s["annotation"].startswith("notes=1 "), f"curves: annotation {s['annotation']}")
    check(s["blocks"] == "1", f"curves: the dimension is not listed: blocks {s['blocks']}")
    # Vertices of the line chains lie on the spline and the ellipse.
    sp_curve = list(spline.construction_tool().approximate(20000))
    el_curve = list(ellipse.construction_tool().vertices(
        [ellipse.dxf.start_param + (ellipse.dxf.end_param - ellipse.dxf.start_param) * i / 20000
         for i in range(20001)]))

    def near(p, curve):
        return min((p - q).magnitude for q in curve)

    on_spline = [Vec3(r[1][0:3]) for r in recs if r[0] in (1, 3, 4, 5) and r[1][0] <= 12.001 and r[1][2] >= -1e-9
                 and not (r[1][2] > 1.9)]
    on_ellipse = [Vec3(r[1][0:3]) for r in recs if r[0] in (1, 3, 4, 5) and r[1][0] > 25]
    check(len(on_ellipse) > 10, "curves: the ellipse gave no chords")
    check(all(near(p, el_curve) < 1e-3 for p in on_ellipse), "curves: an ellipse vertex is off the curve")
    spline_starts = [p for p in on_spline if near(p, sp_curve) < 1e-3]
    check(len(spline_starts) > 20, "curves: the spline vertices are not on the rational curve")

# 2b. Nested, arrayed, rotated, mirrored and extruded inserts, as ezdxf
#     expands them.
doc = ezdxf.new("R2010")
inner = doc.blocks.new("INNER", base_point=(1, 1))
inner.add_line((1, 1), (3, 1))
inner.add_arc((2, 2), 1.0, 0, 180)
inner.add_circle((5, 5), 0.5)
inner.add_text("IN", dxfattribs={"insert": (2, 3)})
outer = doc.blocks.new("OUTER", base_point=(0, 0))
outer.add_lwpolyline([(0, 0), (4, 0, 0, 0, 0.5), (4, 4), (0, 4)], format="xyseb", dxfattribs={"closed": True})
outer.add_blockref("INNER", (10, 0), dxfattribs={"rotation": 30, "xscale": 2, "yscale": 2, "zscale": 2})
msp = doc.modelspace()
msp.add_blockref("OUTER", (0, 0))
msp.add_blockref("OUTER", (50, 10), dxfattribs={"rotation": 45, "xscale": -1.5, "yscale": 1.5, "zscale": 1.5})
msp.add_blockref("INNER", (0, 40), dxfattribs={"extrusion": (0, 0, -1)})
arr = msp.add_blockref("INNER", (100, 0), dxfattribs={"rotation": 90})
arr.grid(size=(2, 3), spacing=(7, 9))
path = os.path.join(WORK, "blocks.dxf")
doc.saveas(path)
rc, out, err = run("import-drawing", path)
check(rc == 0, f"blocks: exit {rc}: {err}")
if rc == 0:
    s = summary(out)
    lines, arcs, circles, points, lo, hi = expected(msp)
    got = (int(s["lines"]), int(s["arcs"]), int(s["circles"]), int(s["points"]))
    check(got == (lines, arcs, circles, points), f"blocks: counts {got} != {(lines, arcs, circles, points)}")
    ext = [float(x) for x in s["extents"].split()]
    want = [lo.x, lo.y, lo.z, hi.x, hi.y, hi.z]
    check(all(abs(a - b) < 1e-4 for a, b in zip(ext, want)), f"blocks: extents {ext} != {want}")
    notes = int(s["annotation"].split()[0].split("=")[1])
    check(notes == texts(msp), f"blocks: {notes} notes, ezdxf expands {texts(msp)} texts")
    want_listed = sum(listed(e) for e in msp.query("INSERT"))
    check(int(s["blocks"]) == want_listed, f"blocks: {s['blocks']} listed, ezdxf places {want_listed}")

# 3. Binary DXF and damaged files are refused; nothing is written.
bin_path = os.path.join(WORK, "binary.dxf")
plain_drawing("R2010").saveas(bin_path, fmt="bin")
target = os.path.join(WORK, "binary.imp")
rc, out, err = run("import-drawing", bin_path, target)
check(rc == 1 and err.startswith("error: 2") and not os.path.exists(target), f"binary DXF: {rc} {err}")
with open(os.path.join(WORK, "plain_R2018.dxf"), "rb") as f:
    good = f.read()
# A drawing cut short is read up to its end, with a warning, and gives no
# more than the whole drawing; cut before anything in it is drawn, it is
# refused and an existing output is kept.
whole = summary(run("import-drawing", os.path.join(WORK, "plain_R2018.dxf"))[1])
for k, cut in enumerate(range(7, len(good) - 8, max(1, len(good) // 8))):
    p = os.path.join(WORK, "cut.dxf")
    with open(p, "wb") as f:
        f.write(good[:cut])
    t = os.path.join(WORK, "cut.imp")
    with open(t, "wb") as f:
        f.write(b"old")
    rc, out, err = run("import-drawing", p, t, timeout=20)
    s = summary(out)
    with open(t, "rb") as f:
        kept = f.read() == b"old"
    if "nothing" in err:
        check(rc == 2 and err.startswith("error: 2") and kept, f"cut at {cut}: exit {rc}, kept {kept}, {err.strip()}")
    else:
        check(rc == 0 and "0/EOF" in err and not kept, f"cut at {cut}: exit {rc}, {err.strip()}")
    if rc == 0:
        check(int(s["lines"]) <= int(whole["lines"]) and int(s["arcs"]) <= int(whole["arcs"]),
              f"cut at {cut}: more than the whole drawing: {out}")
with open(os.path.join(WORK, "trash.dxf"), "wb") as f:
    f.write(good + b"\nthis is not DXF\n\x00\x01")
rc, out, err = run("import-drawing", os.path.join(WORK, "trash.dxf"))
check(rc == 0, f"trash after EOF: {rc} {err}")
with open(os.path.join(WORK, "section.dxf"), "w") as f:
    f.write("SECTION\n  2\nENTITIES\n  0\nEOF\n")
rc, out, err = run("import-drawing", os.path.join(WORK, "section.dxf"))
check(rc == 1 and err.startswith("error: 2"), f"first line SECTION: {rc} {err}")

# 3b. The 2-D output: a rectangle and a circle as figures of the binary
#     import file, listed by prt-dump; a damaged file is an error.
doc = ezdxf.new("R2010")
msp = doc.modelspace()
msp.add_lwpolyline([(0, 0), (4, 0), (4, 2), (0, 2)], close=True)
msp.add_circle((10, 1), 1)
path = os.path.join(WORK, "figures.dxf")
doc.saveas(path)
prt = os.path.join(WORK, "figures.prt")
rc, out, err = run("import-drawing", "--binary", prt, path)
check(rc == 0 and summary(out).get("records") == "2", f"binary output: {rc} {out} {err}")
rc, out, err = run("prt-dump", prt)
lines = out.splitlines()
check(rc == 0 and lines[:2] == ["file: import", "width: 11.000000"], f"prt-dump: {lines[:3]}")
check(any(l.startswith("record 1: kind=14 ") for l in lines), f"prt-dump: no rectangle in {lines}")
check(any(l.startswith("record 2: kind=1 indexA=3 link=65535 indexB=5 attr=0 x=10.000000 y=1.000000 values=1.000000")
          for l in lines), f"prt-dump: no circle in {lines}")
with open(prt, "rb") as f:
    data = f.read()
with open(prt, "wb") as f:
    f.write(data[:-3])
rc, out, err = run("prt-dump", prt)
check(rc == 1 and err.startswith("error: "), f"damaged prt: {rc} {err}")

# 4. Every DXF of librecad-data converts without a crash or an error.
corpus = librecad_drawings()
if corpus:
    script = os.path.join(WORK, "corpus.script")
    with open(script, "w") as f:
        for p in sorted(corpus):
            f.write('import-drawing "%s"\n' % p.replace("\\", "\\\\").replace('"', '\\"'))
    rc, out, err = run("script", script, timeout=600)
    check(rc == 0, f"corpus: exit {rc}: {err[-500:]}")
    check(out.count("type: DXF") == len(corpus), f"corpus: {out.count('type: DXF')} of {len(corpus)} converted")

print(f"{len(failures)} failure(s)")
sys.exit(1 if failures else 0)
