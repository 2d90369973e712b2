#!/usr/bin/python3
"""CadWriter's files judged by outside readers, through `host cadwrite`:
- ezdxf reads and audits every DXF with neither errors nor fixes (the
  DASHED line type the file uses is defined in it); Open CASCADE's DRAW reads every
  IGES with the counts of 110, 100, 124 and 116 written and the expected
  box, in inches and in millimetres;
- end to end: a DXF written by ezdxf goes through `host cadread` (CadReader's
  ConvertDXFToPart, a part of the newer layout), then through `host cadwrite`
  (PartDowngrade inside) back to DXF, which holds the source's geometry
  (both moved to their lower-left corner).

usage: outside_judges.py HOST WORKDIR
"""
import math
import os
import shutil
import struct
import sys

import ezdxf
from judges import audit, check, counts, draw, failures, host_runner, listed_types

HOST, WORK = sys.argv[1:3]
shutil.rmtree(WORK, ignore_errors=True)
ROOT = os.path.join(WORK, "root")
os.makedirs(os.path.join(ROOT, "c", "tmp"))
host = host_runner(HOST, ROOT, temp=os.path.join(WORK, "tmp"))
TOL = 1e-3


PAYLOAD = {1: 1, 4: 4, 5: 5, 17: 0}


def part(records):
    """A version-3 part file: (kind, flags, x, y, values) records."""
    body = b""
    for kind, flags, x, y, values in records:
        values = list(values) + [0.0] * (PAYLOAD[kind] - len(values))
        body += struct.pack("<BHHHHff", kind, 0, 0xFFFF, 0, flags, x, y)
        body += struct.pack("<%df" % PAYLOAD[kind], *values)
    head = struct.pack("<Hff", 3, 0, 0) + b"\0" * 64 + struct.pack("<HHH", len(records), 0, 0)
    return head + body + b"\0\0"


def occt_read(igs):
    out = draw(WORK, f"""igesread {igs} r *
puts "TYPES [listtypes]"
puts "BOX [bounding r -optimal]"
""")
    types, box = {}, None
    for line in out.splitlines():
        if not listed_types(line, types) and line.startswith("BOX "):
            box = [float(v) for v in line.split()[1:7]]
    return types, box, out


# A circle (two half arcs) of radius 1 about (2, 3), a dashed line from the
# origin to (4, 0), a point at (5, 5), an arc turning clockwise about (1, 1)
# and a counter-clockwise quarter arc of radius 2 about the origin.
SAMPLE = part([(1, 0, 2, 3, [1]), (4, 0x40, 0, 0, [4, 0]), (17, 0x40, 5, 5, []),
               (5, 0, 1, 1, [0.5, 0, -math.pi / 2]), (5, 0, 0, 0, [2, 0, math.pi / 2])])
sample = os.path.join(WORK, "sample.prt")
with open(sample, "wb") as f:
    f.write(SAMPLE)
for units, scale in ((None, 1.0), ("0", 25.4)):
    tag = "mm" if scale != 1 else "in"
    dxf = os.path.join(WORK, f"sample_{tag}.dxf")
    rc, out, err = host("cadwrite", sample, dxf, units=units)
    if check(rc == 0, f"cadwrite {dxf}: {err}"):
        doc = audit(dxf, fixes_allowed=())
        check(counts(doc) == {"CIRCLE": 1, "LINE": 1, "POINT": 1, "ARC": 2}, f"{dxf}: {counts(doc)}")
        line = next(e for e in doc.modelspace() if e.dxftype() == "LINE")
        check(abs(line.dxf.end.x - 4 * scale) < TOL and line.dxf.linetype.upper() in ("DASHED", "BYLAYER"),
              f"{dxf}: line {line.dxf.end} {line.dxf.linetype}")
        # The clockwise arc: its OCS is turned, its world points are those of the part.
        cw = [e for e in doc.modelspace() if e.dxftype() == "ARC" and e.dxf.extrusion.z < 0]
        if check(len(cw) == 1, f"{dxf}: one arc about -z"):
            s, e = cw[0].start_point, cw[0].end_point
            pts = sorted([(round(s.x / scale, 3), round(s.y / scale, 3)), (round(e.x / scale, 3), round(e.y / scale, 3))])
            check(pts == [(1.0, 0.5), (1.5, 1.0)], f"{dxf}: clockwise arc ends {pts}")
    igs = os.path.join(WORK, f"sample_{tag}.igs")
    rc, out, err = host("cadwrite", sample, igs, units=units)
    if check(rc == 0, f"cadwrite {igs}: {err}"):
        types, box, raw = occt_read(igs)
        check(types.get(110) == 1 and types.get(100) == 3 and types.get(124) == 2 and types.get(116) == 1,
              f"{igs}: types {types}\n{raw[-2000:]}")
        # DRAW reads both in millimetres: x and y from 0 (the quarter arc) to 5 (the point).
        want = [0.0, 0.0, 5 * 25.4, 5 * 25.4]
        got = [box[0], box[1], box[3], box[4]] if box else None
        check(got is not None and all(abs(a - b) < 0.05 for a, b in zip(got, want)), f"{igs}: box {box}")

# Radii and sweeps as the part holds them, far from the origin too
# (they were worked out in single precision: r 0.01 at x = 300 came out
# 0.0100089, a sweep of 5 degrees 4.9886, a circle at x = 1e7 was lost).
# The truth: the part's own float fields, widened.
def f32(v):
    return struct.unpack("<f", struct.pack("<f", v))[0]


FAR = [(5, 0, 300, 0, [0.01, 0, math.radians(5)]), (5, 0, 1200, 40, [2.24761486, 1, 2]),
       (5, 0, 600, 20, [100, math.pi / 2 - math.radians(0.0025), math.radians(0.005)]),
       (1, 0, 1e7, -2.5e6, [0.5]), (4, 0, 10, 10, [9.66e-5, 0])]
far = os.path.join(WORK, "far.prt")
with open(far, "wb") as f:
    f.write(part(FAR))
dxf = os.path.join(WORK, "far.dxf")
rc, out, err = host("cadwrite", far, dxf)
if check(rc == 0, f"cadwrite {dxf}: {err}"):
    doc = audit(dxf, fixes_allowed=())
    check(counts(doc) == {"ARC": 3, "CIRCLE": 1, "LINE": 1}, f"{dxf}: {counts(doc)}")
    for kind, _, x, y, v in FAR:
        if kind == 4:
            continue
        r = f32(v[0])
        hit = [e for e in doc.modelspace() if e.dxftype() in ("ARC", "CIRCLE") and
               math.hypot(e.dxf.center.x - f32(x), e.dxf.center.y - f32(y)) < 1e-6 * max(1, abs(x))]
        if not check(len(hit) == 1, f"{dxf}: no arc about ({x}, {y})"):
            continue
        e = hit[0]
        check(abs(e.dxf.radius - r) <= 1e-6 + 1e-7 * r, f"{dxf}: radius {e.dxf.radius}, the part's {r}")
        if kind == 5:
            sweep = (e.dxf.end_angle - e.dxf.start_angle) % 360
            want = math.degrees(f32(v[2]))
            check(abs(sweep - want) <= 1e-5 + 1e-6 * want, f"{dxf}: sweep {sweep}, the part's {want}")
igs = os.path.join(WORK, "far.igs")
rc, out, err = host("cadwrite", far, igs)
if check(rc == 0, f"cadwrite {igs}: {err}"):
    types, box, raw = occt_read(igs)
    check(types.get(100) == 4 and types.get(110) == 1, f"{igs}: types {types}")  # the circle one full turn

# Records that draw nothing (an arc of no sweep, a circle of no
# radius) are left out with a word; a part whose records all draw gets none.
for records, said in (([(4, 0, 0, 0, [1, 0]), (5, 0, 1, 1, [2, 0, 0]), (1, 0, 3, 3, [0])], True),
                      ([(4, 0, 0, 0, [1, 0]), (5, 0, 1, 1, [0.0001, 0, 3])], False)):
    p = os.path.join(WORK, "nothing.prt")
    with open(p, "wb") as f:
        f.write(part(records))
    rc, out, err = host("cadwrite", p, os.path.join(WORK, "nothing.dxf"))
    check(rc == 0 and ("2 arcs or circles of no radius or no sweep left out" in err) == said,
          f"cadwrite of records that draw nothing: exit {rc}, {err!r}")

# End to end: ezdxf -> CadReader (version 80) -> CadWriter (PartDowngrade) -> DXF.
src = ezdxf.new("R2000")
msp = src.modelspace()
msp.add_line((10, 10), (40, 10))
msp.add_line((40, 10), (40, 30))
msp.add_arc((25, 30), 15, 0, 180)
msp.add_line((10, 30), (10, 10))
msp.add_circle((25, 20), 4)
src_path = os.path.join(WORK, "road.dxf")
src.saveas(src_path)
rc, out, err = host("cadread", src_path, "c:\\tmp\\road.prt")
road = os.path.join(ROOT, "c", "tmp", "road.prt")
if check(rc == 0 and os.path.exists(road), f"cadread: {err}"):
    with open(road, "rb") as f:
        check(struct.unpack("<h", f.read(2))[0] == 80, "cadread writes version 80")
    back = os.path.join(WORK, "road_back.dxf")
    rc, out, err = host("cadwrite", road, back)
    if check(rc == 0, f"cadwrite road: {err}"):
        doc = audit(back, fixes_allowed=())

        def samples(space):
            pts = []
            for e in space:
                t = e.dxftype()
                if t == "LINE":
                    a, b = e.dxf.start, e.dxf.end
                    pts += [(a.x + (b.x - a.x) * k / 8, a.y + (b.y - a.y) * k / 8) for k in range(9)]
                elif t in ("ARC", "CIRCLE"):
                    pts += [(p.x, p.y) for p in e.flattening(0.01)]
            return pts

        def moved(pts):
            x0, y0 = min(p[0] for p in pts), min(p[1] for p in pts)
            return [(x - x0, y - y0) for x, y in pts]

        def on(pts, other, tol):
            return max(min(math.hypot(x - u, y - v) for u, v in other) for x, y in pts)

        theirs, ours = moved(samples(msp)), moved(samples(doc.modelspace()))
        check(on(ours, theirs, 0.05) < 0.05 and on(theirs, ours, 0.05) < 0.05, "road: geometry differs")
        check(counts(doc).get("CIRCLE") == 1, f"road: {counts(doc)}")

if failures:
    print(len(failures), "failure(s)")
    sys.exit(1)
print("all judged")
