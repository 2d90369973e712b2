#!/usr/bin/python3
"""The exporter's files judged by outside readers. ezdxf reads and audits
every DXF, Open CASCADE's DRAW reads every IGES:
- every file the writer test writes (OUTWRITER_KEEP);
- wireframes of known lines, arcs (about +z, -z and tilted axes) and half
  circles, exported by `host export-drawing` in inches and millimetres: the
  entity counts, each element's points (ezdxf) or box (OCCT), the number of
  matrices and the extents must be those of the geometry;
- the sample part, as DXF through the converter library and as IGES: the
  same entities in both, the part's extents;
- export-drawing's refusals write nothing and leave an existing file alone;
  UNITS of the profile decides the units unless an option does.

usage: outside_readers_check.py HOST WRITER_TEST MAKE_SAMPLE SAMPLE.prt WORKDIR
"""
import glob
import math
import os
import shutil
import subprocess
import sys

import ezdxf
from ezdxf.math import Vec3
from judges import audit, check, counts, draw, failures, host_runner, listed_types

HOST, WRITER_TEST, MAKE_SAMPLE, SAMPLE, WORK = sys.argv[1:6]
shutil.rmtree(WORK, ignore_errors=True)
os.makedirs(WORK)
ROOT = os.path.join(WORK, "root")  # the settings root of the host's runs
os.makedirs(ROOT)
host = host_runner(HOST, ROOT)
TOL = 1e-3


def occt_read(igs):
    """IGES type counts, edge boxes and the whole box, in millimetres."""
    out = draw(WORK, f"""igesread {igs} r *
puts "TYPES [listtypes]"
puts "BOX [bounding r -optimal]"
set n [llength [explode r E]]
for {{set i 1}} {{$i <= $n}} {{incr i}} {{ puts "EDGE [bounding r_$i -optimal]" }}""", load="MODELING XSDRAW")
    types, edges, box, loaded = {}, [], None, None
    for line in out.splitlines():
        w = line.split()
        if line.startswith("Total number of loaded entities"):
            loaded = int(w[-1].rstrip("."))
        elif line.startswith("BOX "):
            box = [float(v) for v in w[1:7]]
        elif line.startswith("EDGE "):
            edges.append([float(v) for v in w[1:7]])
        else:
            listed_types(line, types)
    return types, edges, box, loaded, out


def arc_points(e, steps=720):
    """WCS points along an ezdxf ARC or CIRCLE."""
    if e.dxftype() == "CIRCLE":
        angles = [360.0 * i / steps for i in range(steps + 1)]
    else:
        a, b = e.dxf.start_angle, e.dxf.end_angle
        sweep = (b - a) % 360.0
        angles = [a + sweep * i / steps for i in range(steps + 1)]
    return list(e.vertices(angles))


def box_of(points):
    return [min(p[i] for p in points) for i in range(3)] + [max(p[i] for p in points) for i in range(3)]


def dxf_extents(doc):
    pts = []
    for e in doc.modelspace():
        t = e.dxftype()
        if t == "LINE":
            pts += [e.dxf.start, e.dxf.end]
        elif t in ("ARC", "CIRCLE"):
            pts += arc_points(e)
        elif t == "POINT":
            pts.append(e.dxf.location)
    return box_of(pts)


def close(a, b, tol=TOL):
    return len(a) == len(b) and all(abs(x - y) < tol for x, y in zip(a, b))


def match_all(name, want, have, tol=TOL):
    """Every wanted item matches one item had, and nothing is left."""
    left = list(have)
    for w in want:
        m = next((h for h in left if close(w, h, tol)), None)
        if check(m is not None, f"{name}: nothing matches {w}"):
            left.remove(m)
    check(not left, f"{name}: unexpected {left}")


# 1. Every DXF and IGES file of the writer test.
kept = os.path.join(WORK, "kept")
os.makedirs(kept)
p = subprocess.run([WRITER_TEST, "--gtest_brief=1"], capture_output=True, text=True, timeout=300,
                   env=dict(os.environ, OUTWRITER_KEEP=kept))
check(p.returncode == 0, "the writer test failed: " + p.stdout[-500:])
dxfs, igss = sorted(glob.glob(kept + "/*.dxf")), sorted(glob.glob(kept + "/*.igs"))
check(len(dxfs) >= 5 and len(igss) >= 5, f"the writer test kept {len(dxfs)} DXF and {len(igss)} IGES files")
for path in dxfs:
    audit(path)
for path in igss:
    with open(path, "rb") as f:
        last = f.read().splitlines()[-1].decode()
    directory = int(last[17:24])
    types, edges, box, loaded, out = occt_read(path)
    check(loaded == directory // 2, f"{path}: OCCT loaded {loaded} entities of {directory // 2}: {out[-300:]}")

# 2. Wireframes of known geometry. An element: ("line", start, end) or
# ("arc", centre, normal, start vector, radius, sweep); kind 2 records.
R2 = math.sqrt(0.5)
elements = [
    ("line", (0, 0, 0), (10, 0, 0)),
    ("line", (10, 0, 0), (10, 5, 2)),
    ("arc", (5, 5, 0), (0, 0, 1), (2, 0, 0), 2, math.pi),      # two halves of one circle
    ("arc", (5, 5, 0), (0, 0, 1), (-2, 0, 0), 2, math.pi),
    ("arc", (30, 10, 0), (0, 0, 1), (0, 3, 0), 3, 1.5),         # shares the circle's matrix
    ("arc", (20, 0, 0), (0, 0, -1), (1, 0, 0), 1, math.pi / 2),  # clockwise: normal -z
    ("arc", (0, 0, 5), (1, 0, 0), (0, 1, 0), 1, 1.0),
    ("arc", (40, 0, 0), (0, R2, R2), (2, 0, 0), 2, 2.5),
]


def sub(a, b):
    return [a[i] - b[i] for i in range(3)]


def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def arc_at(c, n, sv, r, t):
    u = [x / r for x in sv]
    w = cross(n, u)
    return [c[i] + r * (math.cos(t) * u[i] + math.sin(t) * w[i]) for i in range(3)]


def wanted(elements, k):
    """Lines as (start, end), circles as (centre, radius), arcs as (start,
    end, centre) and element boxes, all times k; the halves joined."""
    lines, circles, arcs, boxes, pts = [], [], [], [], []
    i = 0
    while i < len(elements):
        e = elements[i]
        if e[0] == "line":
            lines.append([x * k for x in list(e[1]) + list(e[2])])
            boxes.append(box_of([[x * k for x in e[1]], [x * k for x in e[2]]]))
            pts += [e[1], e[2]]
        else:
            c, n, sv, r, sweep = e[1:]
            if i + 1 < len(elements) and elements[i + 1][0] == "arc" and elements[i + 1][1] == c and \
                    abs(sweep + elements[i + 1][5] - 2 * math.pi) < 1e-9:
                sweep, i = 2 * math.pi, i + 1
            ps = [arc_at(c, n, sv, r, sweep * j / 2000) for j in range(2001)]
            pts += ps
            boxes.append(box_of([[x * k for x in p] for p in ps]))
            if abs(sweep - 2 * math.pi) < 1e-9:
                circles.append([x * k for x in c] + [r * k])
            else:
                arcs.append([x * k for x in ps[0] + ps[-1] + list(c)])
        i += 1
    return lines, circles, arcs, boxes, box_of([[x * k for x in p] for p in pts])


imp = os.path.join(WORK, "wire.imp")
with open(imp, "w") as f:
    for e in elements:
        if e[0] == "line":
            f.write("1 %r %r %r %r %r %r\n" % (*e[1], *sub(e[2], e[1])))
        else:
            f.write("2 %r %r %r %r %r %r %r %r %r %r %r\n" % (*e[1], *e[2], *e[3], e[4], e[5]))

for option, k in (("--inch", 1.0), ("--metric", 25.4)):
    lines, circles, arcs, boxes, extents = wanted(elements, k)
    out = os.path.join(WORK, "wire%s.dxf" % option[1:])
    rc, so, se = host("export-drawing", imp, out, option)
    if check(rc == 0, f"wire.imp {option} to DXF: {se}"):
        doc = audit(out)
        check(counts(doc) == {"LINE": 2, "CIRCLE": 1, "ARC": 4}, f"wire {option}: DXF counts {counts(doc)}")
        msp = doc.modelspace()
        match_all(f"wire {option} lines", lines,
                  [list(e.dxf.start) + list(e.dxf.end) for e in msp.query("LINE")])
        match_all(f"wire {option} circles", circles,
                  [list(e.ocs().to_wcs(e.dxf.center)) + [e.dxf.radius] for e in msp.query("CIRCLE")])
        match_all(f"wire {option} arcs", arcs,
                  [list(e.start_point) + list(e.end_point) + list(e.ocs().to_wcs(e.dxf.center))
                   for e in msp.query("ARC")])
        check(close(dxf_extents(doc), extents), f"wire {option}: DXF extents {dxf_extents(doc)} != {extents}")
    out = os.path.join(WORK, "wire%s.igs" % option[1:])
    rc, so, se = host("export-drawing", imp, out, option)
    if check(rc == 0, f"wire.imp {option} to IGES: {se}"):
        types, edges, box, loaded, text = occt_read(out)
        # Lines, arcs, and one matrix per normal (+z, -z, x and the tilted one).
        check(types == {110: 2, 100: 5, 124: 4}, f"wire {option}: IGES types {types}")
        mm = [[x * 25.4 / k for x in b] for b in boxes]  # OCCT works in millimetres
        match_all(f"wire {option} IGES edges", mm, edges, 2e-3)
        check(box is not None and close(box, [x * 25.4 / k for x in extents], 2e-3),
              f"wire {option}: IGES box {box}")
    rc, so, se = host("export-drawing", imp, os.path.join(WORK, "wire%s.cdl" % option[1:]), option)
    check(rc == 0 and "entities: 7" in so, f"wire.imp {option} to CADL: {so} {se}")

# 3. The sample part: generated by the fixtures, exported both ways.
fresh = os.path.join(WORK, "panel.prt")
subprocess.run([MAKE_SAMPLE, fresh], check=True, timeout=60)
with open(fresh, "rb") as a, open(SAMPLE, "rb") as b:
    check(a.read() == b.read(), "samples/outwriter/panel.prt is not what the fixture generator writes")
rc, so, se = host("export-drawing", SAMPLE, os.path.join(WORK, "panel.dxf"))
check(rc == 0 and "route: converter" in so, f"panel to DXF: {so} {se}")
rc, so, se = host("export-drawing", SAMPLE, os.path.join(WORK, "panel.igs"))
check(rc == 0, f"panel to IGES: {se}")
if not failures:
    doc = audit(os.path.join(WORK, "panel.dxf"))
    c = counts(doc)
    types, edges, box, loaded, text = occt_read(os.path.join(WORK, "panel.igs"))
    check(c.get("LINE", 0) == types.get(110, 0) and c.get("ARC", 0) + c.get("CIRCLE", 0) == types.get(100, 0)
          and c.get("POINT", 0) == types.get(116, 0) == 1, f"panel: DXF {c} against IGES {types}")
    check(c.get("CIRCLE", 0) == 5 and c.get("LINE", 0) > 20, f"panel: DXF {c}")
    # The outline is 200 by 120 from the origin, the bend line at 125.
    check(close(dxf_extents(doc), [0, 0, 0, 200, 125, 0], 1e-3), f"panel: DXF extents {dxf_extents(doc)}")
    check(box is not None and close(box, [0, 0, 0, 200 * 25.4, 125 * 25.4, 0], 1e-2), f"panel: IGES box {box}")
    # DASHED marks the bend line (read again: the audit resets a line type
    # the file does not define, which it only reports as a fix).
    raw = ezdxf.readfile(os.path.join(WORK, "panel.dxf"))
    check(len([e for e in raw.modelspace().query("LINE") if e.dxf.get("linetype") == "DASHED"]) == 1,
          "panel: one dashed line")

# 4. Units from the profile, and the options over them.
for units, option, k in (("2", None, 25.4), ("1", None, 1.0), ("", None, 1.0), ("2", "--inch", 1.0),
                         ("1", "--metric", 25.4)):
    out = os.path.join(WORK, "units.dxf")
    rc, so, se = host("export-drawing", imp, out, *([option] if option else []), units=units)
    if check(rc == 0, f"units {units!r} {option}: {se}"):
        ext, want = dxf_extents(audit(out)), wanted(elements, k)[4]
        check(close(ext, want), f"units {units!r} {option}: extents {ext} for {want}")

# 5. Refusals: nothing written, an existing output left alone.
bad = os.path.join(WORK, "bad.imp")
with open(bad, "w") as f:
    f.write("1 0 0 0 1 0\n")
keep = os.path.join(WORK, "keep.dxf")
for args, code, text in (((imp, os.path.join(WORK, "out.txt")), 1, "must be .dxf, .igs or .cdl"),
                         ((imp, os.path.join(WORK, "OUT.DOC")), 1, "must be"),
                         ((os.path.join(WORK, "missing.imp"), keep), 1, "missing.imp"),
                         ((bad, keep), 1, "bad.imp"),
                         ((os.path.join(WORK, "wire.stp"), keep), 1, "not a part"),
                         ((os.path.join(WORK, "missing.3d"), keep), 1, "missing.3d"),
                         ((imp, keep, "--mm"), 2, "unknown option")):
    with open(keep, "w") as f:
        f.write("keep")
    rc, so, se = host("export-drawing", *args)
    check(rc == code and text in se, f"export-drawing {args}: {rc} {se}")
    with open(keep) as f:
        check(f.read() == "keep", f"export-drawing {args} touched the existing output")
check(not os.path.exists(os.path.join(WORK, "out.txt")) and not os.path.exists(os.path.join(WORK, "OUT.DOC")),
      "a refused output kind was written")
# Upper-case extensions are the same kinds.
rc, so, se = host("export-drawing", imp, os.path.join(WORK, "UPPER.IGS"))
check(rc == 0 and os.path.getsize(os.path.join(WORK, "UPPER.IGS")) % 82 == 0, f"UPPER.IGS: {se}")

print(f"{len(failures)} failure(s)")
sys.exit(1 if failures else 0)
