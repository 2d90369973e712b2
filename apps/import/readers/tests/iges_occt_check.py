#!/usr/bin/python3
"""IGES reading judged by Open CASCADE: hand-written fixtures and files
that OCCT writes itself (brepiges of lines, circles, arcs and located
compounds) are read by `host import-drawing` and by OCCT's DRAW; after
`purgeloc`, every OCCT edge's bounding box must equal the box of one of our
elements, and the extents must agree. The occt-misc samples must read
without a crash or an error.

usage: iges_occt_check.py HOST WORKDIR
"""
import math
import os
import subprocess
import sys

import judges
from judges import check, failures

HOST, WORK = sys.argv[1], sys.argv[2]
os.makedirs(WORK, exist_ok=True)


def draw(script):
    return judges.draw(WORK, script, load="MODELING XSDRAW")


def occt_boxes(igs):
    out = draw(f"""igesbrep {igs} r *
purgeloc r r
set n [llength [explode r E]]
for {{set i 1}} {{$i <= $n}} {{incr i}} {{ puts "EDGE [bounding r_$i -optimal]" }}""")
    boxes = []
    for line in out.splitlines():
        if line.startswith("EDGE "):
            boxes.append([float(v) for v in line.split()[1:7]])
    return boxes


FACTOR = {"IN": 1.0, "MM": 25.4, "FT": 1 / 12.0, "M": 0.0254, "CM": 2.54}


def our_boxes(igs):
    out_imp = os.path.join(WORK, "out.imp")
    p = subprocess.run([HOST, "import-drawing", igs, out_imp], capture_output=True, text=True, timeout=60)
    if p.returncode != 0:
        return None, None, p.stderr
    s = dict(line.partition(": ")[::2] for line in p.stdout.splitlines())
    # OCCT works in millimetres; the wireframe text is in inches and the
    # extents in the drawing's unit.
    k = 25.4
    ext = [float(v) * 25.4 / FACTOR[s["units"]] for v in s["extents"].split()] if s["extents"] != "none" else None
    # The wireframe text keeps the drawing's own coordinates, in inches.
    lo = [0.0, 0.0, 0.0]
    boxes, arcs = [], []
    with open(out_imp) as f:
        for line in f:
            w = line.split()
            t, v = int(w[0]), [float(x) * 1 for x in w[1:]]
            if t in (1, 3, 4, 5):
                a = [v[i] * k + lo[i] for i in range(3)]
                b = [(v[i] + v[3 + i]) * k + lo[i] for i in range(3)]
                boxes.append([min(a[i], b[i]) for i in range(3)] + [max(a[i], b[i]) for i in range(3)])
            else:
                c = [v[i] * k + lo[i] for i in range(3)]
                n, sv, r, sweep = v[3:6], v[6:9], v[9] * k, v[10]
                arcs.append((c, n, [x * k for x in sv], r, sweep))
    # Both halves of a circle are one OCCT edge.
    i = 0
    while i < len(arcs):
        c, n, sv, r, sweep = arcs[i]
        pts = []
        parts = [arcs[i]]
        if i + 1 < len(arcs) and all(abs(arcs[i + 1][0][j] - c[j]) < 1e-6 for j in range(3)) and \
                abs(arcs[i + 1][3] - r) < 1e-6 and abs(sweep + arcs[i + 1][4] - 2 * math.pi) < 1e-5:
            parts.append(arcs[i + 1])
            i += 1
        for (c, n, sv, r, sweep) in parts:
            u = [x / max(1e-12, math.sqrt(sum(y * y for y in sv))) for x in sv]
            nn = [x / max(1e-12, math.sqrt(sum(y * y for y in n))) for x in n]
            w_ = [nn[1] * u[2] - nn[2] * u[1], nn[2] * u[0] - nn[0] * u[2], nn[0] * u[1] - nn[1] * u[0]]
            for j in range(4001):
                a = sweep * j / 4000
                pts.append([c[m] + r * (math.cos(a) * u[m] + math.sin(a) * w_[m]) for m in range(3)])
        boxes.append([min(p[m] for p in pts) for m in range(3)] + [max(p[m] for p in pts) for m in range(3)])
        i += 1
    return boxes, ext, ""


def compare(name, igs, tol=2e-3):
    ours, ext, err = our_boxes(igs)
    check(ours is not None, f"{name}: import failed: {err}")
    if ours is None:
        return
    theirs = occt_boxes(igs)
    check(len(theirs) > 0, f"{name}: OCCT read no edges")
    left = list(ours)
    pieces = {}
    for b in theirs:
        match = next((o for o in left if all(abs(o[i] - b[i]) < tol for i in range(6))), None)
        if match is not None:
            left.remove(match)
            continue
        # OCCT splits a curve at its kinks (a closed B-spline circle gives
        # four edges, one arc of ours): the pieces must lie in one element
        # and together fill its box.
        inside = next((k for k, o in enumerate(left) if all(o[i] - tol < b[i] for i in range(3))
                       and all(b[3 + i] < o[3 + i] + tol for i in range(3))), None)
        check(inside is not None, f"{name}: OCCT edge {b} has no element of ours")
        if inside is not None:
            pieces.setdefault(inside, []).append(b)
    for k, bs in pieces.items():
        union = [min(b[i] for b in bs) for i in range(3)] + [max(b[3 + i] for b in bs) for i in range(3)]
        check(all(abs(union[i] - left[k][i]) < tol for i in range(6)), f"{name}: pieces {union} != {left[k]}")
    left = [o for k, o in enumerate(left) if k not in pieces]
    check(not left, f"{name}: elements OCCT does not have: {left}")
    if theirs and ext:
        want = [min(b[i] for b in theirs) for i in range(3)] + [max(b[3 + i] for b in theirs) for i in range(3)]
        check(all(abs(a - b) < tol for a, b in zip(ext, want)), f"{name}: extents {ext} != {want}")


def seq(v):
    return "%07d" % v


def iges(entities, unit=(2, "MM")):
    """entities: (type, params, form, matrix, subordinate)."""
    g = (",,4Htest,8Htest.igs,4Hnone,4Hnone,32,38,6,308,15,4Htest,1.,%d,%dH%s,1,0.1,"
         "13H260101.000000,1E-06,100.,4Hnone,4Hnone,11,0;" % (unit[0], len(unit[1]), unit[1]))
    lines = ["%-72sS%s" % ("fixture", seq(1))]
    gl = [g[i:i + 72] for i in range(0, len(g), 72)]
    lines += ["%-72sG%s" % (x, seq(i + 1)) for i, x in enumerate(gl)]
    plines, d = [], []
    p = 1
    for i, (t, params, form, mat, sub) in enumerate(entities):
        text = "%d,%s;" % (t, params)
        chunk = [text[k:k + 64] for k in range(0, len(text), 64)]
        d.append("%8d%8d%8d%8d%8d%8d%8d%8d%02d%02d0000D%s" % (t, p, 0, 1, 1, 0, mat, 0, 0, sub, seq(2 * i + 1)))
        d.append("%8d%8d%8d%8d%8d%32sD%s" % (t, 0, 0, len(chunk), form, "", seq(2 * i + 2)))
        plines += ["%-64s%8dP%s" % (c, 2 * i + 1, "%07d") for c in chunk]
        p += len(chunk)
    plines = [x % (k + 1) for k, x in enumerate(plines)]
    lines += d + plines
    lines.append("%-72sT%s" % ("S      1G      %d" % len(gl), seq(1)))
    return "\n".join(lines) + "\n"


r2 = math.sqrt(0.5)
fixtures = {
    "lines_arcs": [(110, "0.,0.,0.,10.,0.,0.", 0, 0, 0), (110, "10.,0.,0.,10.,5.,2.", 0, 0, 0),
                   (100, "1.,3.,3.,5.,3.,3.,5.", 0, 0, 0), (100, "0.,20.,0.,22.,0.,20.,2.", 0, 0, 0)],
    # One matrix per entity: DRAW applies no chain of 124s (the reader's
    # own tests cover two links).
    "matrix": [(110, "0.,0.,0.,1.,0.,0.", 0, 3, 0),
               (124, "0.,-1.,0.,10.,1.,0.,0.,0.,0.,0.,1.,5.", 0, 0, 0),
               (100, "0.,0.,0.,2.,0.,0.,2.", 0, 3, 0)],
    "subfigures": [(110, "0.,0.,0.,1.,0.,0.", 0, 0, 1), (100, "0.,0.,0.,1.,0.,0.,1.", 0, 0, 1),
                   (308, "0,3HSUB,2,1,3", 0, 0, 1), (408, "5,10.,0.,0.,1.", 0, 0, 0),
                   (408, "5,0.,20.,0.,1.", 0, 0, 0)],
    "composite": [(110, "0.,0.,0.,4.,0.,0.", 0, 0, 1), (100, "0.,4.,2.,4.,0.,4.,4.", 0, 0, 1),
                  (110, "4.,4.,0.,0.,4.,0.", 0, 0, 1), (102, "3,1,3,5", 0, 0, 0)],
    "bspline_circle": [(126, "8,2,1,1,0,0,0.,0.,0.,1.,1.,2.,2.,3.,3.,4.,4.,4.,1.,%r,1.,%r,1.,%r,1.,%r,1.,"
                        "3.,1.,0.,3.,3.,0.,1.,3.,0.,-1.,3.,0.,-1.,1.,0.,-1.,-1.,0.,1.,-1.,0.,3.,-1.,0.,3.,1.,0.,"
                        "0.,4.,0.,0.,1." % (r2, r2, r2, r2), 2, 0, 0)],
    "copious": [(106, "2,4,0.,0.,0.,1.,0.,0.,1.,1.,0.,0.,1.,0.", 11, 0, 0)],
}
for name, ents in fixtures.items():
    path = os.path.join(WORK, name + ".igs")
    with open(path, "w") as f:
        f.write(iges(ents))
    compare(name, path)

# The bracket of the demo.
bracket = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "samples", "drawings",
                       "bracket.igs")
compare("bracket sample", os.path.normpath(bracket))

# Files OCCT writes itself.
draw(f"""line l1 0 0 0 1 0 0
trim t1 l1 0 10
mkedge e1 t1
circle c1 5 5 0 3
mkedge e2 c1
circle c2 20 0 0 0 0 1 2
trim a2 c2 0 1.5
mkedge e3 a2
compound e1 e2 e3 cc
brepiges cc {WORK}/occt_plain.igs
ttranslate cc 7 -3 2
trotate cc 0 0 0 0 0 1 30
compound cc e1 both
brepiges both {WORK}/occt_located.igs""")
for name in ("occt_plain", "occt_located"):
    path = os.path.join(WORK, name + ".igs")
    check(os.path.exists(path), f"{name}: DRAW wrote nothing")
    if os.path.exists(path):
        compare(name, path)

# The occt-misc samples read without a crash or an error.
for sample in ("bearing", "hammer"):
    path = f"/usr/share/opencascade/data/iges/{sample}.iges"
    if os.path.exists(path):
        p = subprocess.run([HOST, "import-drawing", path], capture_output=True, text=True, timeout=300)
        check(p.returncode == 0 and "type: IGES" in p.stdout, f"{sample}: {p.returncode} {p.stderr[-300:]}")

print(f"{len(failures)} failure(s)")
sys.exit(1 if failures else 0)
