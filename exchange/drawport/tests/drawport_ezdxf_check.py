#!/usr/bin/python3
"""libDrawPort.so judged by ezdxf.

1. Drawings written by ezdxf (nested and arrayed inserts, arcs seen from
   below, bulged polylines, splines, ellipses, filled shapes, texts, paper
   space, dimensions) are read by `drawport_probe read`; the elements it
   prints must cover ezdxf's own exploded geometry and lie on it (sampled
   both ways).
2. Every DXF of librecad-data is read, written back as R12, read again and
   compared (`drawport_probe batch`); ezdxf audits every written file.

usage: drawport_ezdxf_check.py PROBE WORKDIR
"""
import math
import os
import subprocess
import sys

import ezdxf
import ezdxf.bbox
from ezdxf import path as ezpath
from judges import Grid, audit, check, exploded, failures, librecad_drawings

PROBE, WORK = sys.argv[1], sys.argv[2]
os.makedirs(WORK, exist_ok=True)
CURVE_TOL = 0.05  # the reader's chord tolerance
EXACT_TOL = 1e-3  # ezdxf flattens to 2e-4


def probe(*args, timeout=120):
    return subprocess.run([PROBE, *args], capture_output=True, text=True, timeout=timeout)


# ---- our elements as point samples and as segments -----------------------

def our_geometry(out):
    """(segments, samples, dims): segments as ((x0, y0), (x1, y1)) for distance
    queries; samples as (x, y, tol) points that must lie on ezdxf's geometry."""
    segs, samples, dims = [], [], []

    def curve(points, exact):
        for a, b in zip(points, points[1:]):
            segs.append((a, b))
        for p in points:
            samples.append((p[0], p[1], EXACT_TOL if exact else CURVE_TOL + EXACT_TOL))

    for line in out.splitlines():
        f = line.split("\t")
        kind, nums = f[0], f[3:]
        v = [float(x) for x in nums] if kind != "D" else None
        if kind in ("L", "S"):
            x, y, dx, dy = v
            segs.append(((x, y), (x + dx, y + dy)))
            samples += [(x, y, EXACT_TOL), (x + dx, y + dy, EXACT_TOL),
                        (x + dx / 2, y + dy / 2, CURVE_TOL + EXACT_TOL)]
        elif kind == "P":
            segs.append(((v[0], v[1]), (v[0], v[1])))
            samples.append((v[0], v[1], EXACT_TOL))
        elif kind in ("A", "C"):
            cx, cy, r = v[:3]
            a0, sw = (v[3], v[4]) if kind == "A" else (0.0, 2 * math.pi)
            n = max(8, int(abs(sw) / 0.01))
            curve([(cx + r * math.cos(a0 + sw * i / n), cy + r * math.sin(a0 + sw * i / n)) for i in range(n + 1)],
                  True)
        elif kind == "E":
            cx, cy, a1, a2, ang = v
            c, s = math.cos(ang), math.sin(ang)
            pts = []
            for i in range(721):
                t = 2 * math.pi * i / 720
                u, w = a1 / 2 * math.cos(t), a2 / 2 * math.sin(t)
                pts.append((cx + c * u - s * w, cy + s * u + c * w))
            curve(pts, True)
        elif kind == "D":
            dims.append(f)
    return segs, samples, dims


# ---- ezdxf's own explosion -------------------------------------------------

def ezdxf_geometry(doc):
    """(segments, samples, dimension count) of the model space."""
    segs, samples, ndims = [], [], 0
    for e in exploded(doc.modelspace()):
        t = e.dxftype()
        if t == "DIMENSION":
            ndims += 1
            continue
        if t in ("TEXT", "MTEXT", "HATCH", "ATTDEF"):
            continue
        if t == "POINT":
            p = e.dxf.location
            segs.append(((p.x, p.y), (p.x, p.y)))
            samples.append((p.x, p.y, EXACT_TOL))
            continue
        curved = t in ("SPLINE", "ELLIPSE") or (t in ("ARC", "CIRCLE") and not _flat(e))
        tol = CURVE_TOL + EXACT_TOL if curved else EXACT_TOL
        # Curves by their own true points; the rest through paths (whose
        # Bezier arcs stray by ~3e-4 of the radius).
        if t in ("CIRCLE", "ARC", "ELLIPSE", "SPLINE"):
            pts = [(v.x, v.y) for v in e.flattening(0.0002)]
        else:
            pts = [(v.x, v.y) for v in ezpath.make_path(e).flattening(0.0002)]
        for a, b in zip(pts, pts[1:]):
            segs.append((a, b))
        samples += [(x, y, tol) for x, y in pts]
    return segs, samples, ndims


def _flat(e):
    n = e.dxf.extrusion
    return abs(n.x) < 1e-9 and abs(n.y) < 1e-9


def compare(name, doc, extra_args=()):
    path = os.path.join(WORK, name + ".dxf")
    doc.saveas(path)
    p = probe("read", path, *extra_args)
    check(p.returncode == 0, f"{name}: probe failed: {p.stderr.strip()}")
    if p.returncode != 0:
        return None
    ours, our_samples, dims = our_geometry(p.stdout)
    theirs, their_samples, ndims = ezdxf_geometry(doc)
    check(len(dims) == ndims, f"{name}: {len(dims)} dimensions, ezdxf has {ndims}")
    our_grid, their_grid = Grid(ours), Grid(theirs)
    missing = [s for s in their_samples if not our_grid.near(s[:2], s[2])]
    stray = [s for s in our_samples if not their_grid.near(s[:2], s[2])]
    check(not missing, f"{name}: {len(missing)} of ezdxf's points not covered, first {missing[:1]}")
    check(not stray, f"{name}: {len(stray)} of our points off ezdxf's geometry, first {stray[:1]}")
    return p.stdout


def drawing_cases():
    doc = ezdxf.new("R2010")
    doc.layers.add("CUT")
    doc.linetypes.add("DASHED2", pattern=[0.6, 0.5, -0.1], description="dashes")
    inner = doc.blocks.new("INNER", base_point=(1, 0))
    inner.add_line((1, 0), (3, 1), dxfattribs={"layer": "0"})
    inner.add_arc((2, 2), 1, 30, 200)
    inner.add_circle((0, 0), 0.5, dxfattribs={"layer": "CUT"})
    outer = doc.blocks.new("OUTER")
    outer.add_blockref("INNER", (5, 5), dxfattribs={"rotation": 30, "xscale": 2, "yscale": 2, "zscale": 2})
    outer.add_lwpolyline([(0, 0, 0, 0, 0.5), (4, 0, 0, 0, -1), (4, 3), (0, 3)], format="xyseb", close=True)
    msp = doc.modelspace()
    msp.add_blockref("OUTER", (100, 0), dxfattribs={"rotation": 15, "layer": "PARTS"})
    arr = msp.add_blockref("OUTER", (0, 100), dxfattribs={"rotation": -40})
    arr.grid(size=(2, 3), spacing=(20, 30))
    msp.add_arc((10, 10), 5, 10, 100, dxfattribs={"extrusion": (0, 0, -1)})
    msp.add_circle((-10, -10), 3, dxfattribs={"extrusion": (0, 0, -1)})
    msp.add_line((0, 0), (50, 20), dxfattribs={"linetype": "DASHED2"})
    msp.add_point((7, 7))
    msp.add_solid([(200, 0), (210, 0), (200, 5), (210, 5)])
    msp.add_3dface([(220, 0, 0), (230, 0, 0), (230, 10, 0), (220, 10, 0)])
    msp.add_polyline2d([(300, 0), (310, 0), (310, 10)], format="xy", close=True)
    msp.add_polyline3d([(320, 0, 0), (330, 5, 9), (340, 0, 3)])
    msp.add_text("ignored", dxfattribs={"insert": (0, -50)})
    doc.layout("Layout1").add_line((0, 0), (999, 999))  # paper space
    msp.add_linear_dim(base=(0, -20), p1=(0, -10), p2=(40, -10)).render()
    msp.add_radius_dim(center=(60, -30), radius=5, angle=45).render()
    yield "inserts", doc, ()

    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    msp.add_open_spline([(0, 0), (10, 20), (30, -10), (40, 5), (60, 0)], degree=3)
    s = msp.add_rational_spline([(0, 50), (20, 80), (40, 50)], weights=[1, 0.5, 1], degree=2)
    s.dxf.layer = "RATIONAL"
    msp.add_ellipse((100, 0), major_axis=(20, 10), ratio=0.4)
    msp.add_ellipse((150, 0), major_axis=(0, 15), ratio=0.5, start_param=0.3, end_param=4.0)
    e = msp.add_ellipse((200, 0), major_axis=(10, 0), ratio=0.5, start_param=0.0, end_param=2.0)
    e.dxf.extrusion = (0, 0, -1)
    blk = doc.blocks.new("ROUND")
    blk.add_circle((0, 0), 4)
    blk.add_arc((0, 0), 6, 0, 120)
    msp.add_blockref("ROUND", (300, 0), dxfattribs={"xscale": 3, "yscale": 1})
    msp.add_circle((400, 0), 5, dxfattribs={"extrusion": (0.6, 0, 0.8)})
    for extra in ((), ("apart",)):
        yield "curves" + ("-apart" if extra else ""), doc, extra


for name, doc, extra in drawing_cases():
    out = compare(name, doc, extra)
    if out is not None and name.startswith("curves"):
        lines = [ln for ln in out.splitlines() if ln.startswith("S\t")]
        check(bool(lines) == bool(extra), f"{name}: spline lines kept apart only when asked ({len(lines)})")

# ---- a collection filled by hand, written ----------------------------------
# The triangle was not written and an arc from -45 degrees sweeping 270 ended at 585 degrees.
synth = os.path.join(WORK, "synth.dxf")
r = probe("synth", synth)
if check(r.returncode == 0, f"synth: {r.stderr}"):
    doc = ezdxf.readfile(synth)
    auditor = doc.audit()
    check(not auditor.has_errors and not auditor.fixes,
          f"synth: audit {[str(m.message) for m in auditor.errors + auditor.fixes]}")
    kinds = {}
    for e in doc.modelspace():
        kinds[e.dxftype()] = kinds.get(e.dxftype(), 0) + 1
    check(kinds == {"LINE": 1, "ARC": 2, "CIRCLE": 1, "POLYLINE": 3, "POINT": 1}, f"synth: entities {kinds}")
    arcs = [e for e in doc.modelspace() if e.dxftype() == "ARC"]
    for e in arcs:
        check(0 <= e.dxf.start_angle < 360 and 0 <= e.dxf.end_angle < 360,
              f"synth: arc angles {e.dxf.start_angle} {e.dxf.end_angle}")
    ends = sorted((round(e.dxf.start_angle, 6), round(e.dxf.end_angle, 6)) for e in arcs)
    check(ends == [(270.0, 90.0), (315.0, 225.0)], f"synth: arc ends {ends}")
    polys = [sorted((round(v.dxf.location.x, 6), round(v.dxf.location.y, 6)) for v in e.vertices)
             for e in doc.modelspace() if e.dxftype() == "POLYLINE"]
    check([(45.0, 40.0), (50.0, 48.0), (55.0, 40.0)] in polys, f"synth: no triangle among {polys}")
    box = ezdxf.bbox.extents(doc.modelspace())
    check(abs(box.extmin.x) < 1e-9 and abs(box.extmax.x - 100) < 1e-9 and abs(box.extmax.y - 50) < 1e-9,
          f"synth: extents {box.extmin} {box.extmax}")

# ---- librecad-data ------------------------------------------------------------

drawings = librecad_drawings()
check(len(drawings) > 100, f"librecad-data gives {len(drawings)} drawings")
listfile = os.path.join(WORK, "librecad.txt")
with open(listfile, "w") as f:
    f.write("\n".join(drawings) + "\n")
outdir = os.path.join(WORK, "librecad")
os.makedirs(outdir, exist_ok=True)
p = probe("batch", listfile, outdir, timeout=1200)
check(p.returncode == 0, f"batch run failed: {p.stderr[-500:]}")
results = p.stdout.splitlines()
check(len(results) == len(drawings), f"batch reported {len(results)} of {len(drawings)} drawings")
for r in results:
    word, _, rest = r.partition(" ")
    n = int(rest.split(":")[0])
    check(word == "ok", f"librecad {drawings[n - 1]}: {r}")
    if word != "ok":
        continue
    audit(os.path.join(outdir, f"{n}.dxf"), name=f"librecad {drawings[n - 1]}: our copy")

print(f"{len(drawings)} librecad drawings; {len(failures)} failures")
sys.exit(1 if failures else 0)
