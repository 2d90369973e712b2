#!/usr/bin/python3
"""Every drawing writer of the suite judged by outside readers.

Inputs: the bundled samples (CAD/CAM part, wireframes, text parts), flat
patterns made from the text parts, parts built here byte by byte (lines,
arcs turning both ways, circles, holes, a dashed line, a point, a
rectangle) and parts read by `host cadread` from drawings ezdxf writes
(lines, arcs, circles, holes, text, a dimension, blocks inserted twice).

Routes: `host export-drawing` (DXF and IGES, in inches and in millimetres),
`host cadwrite` (DXF, IGES), FormatBridge pd and pdd (DXF) and OutWriter
run by script (DXF, IGES).

Judges:
- ezdxf: every DXF audits with 0 errors and 0 fixes, and holds the same
  entity counts and extents as the source (parts built here: as built;
  the others: as export-drawing's own DXF of the same input);
- Open CASCADE (DRAW, one batch run for every IGES): the load check
  reports no fail, every entity of the file is translated to a shape, the
  full circles (closed edges) are as many as the source's circles and the
  bounding box is the source's.

usage: writers_judged.py HOST OUTWRITER FORMATBRIDGE SOURCE_DIR WORKDIR
"""
import math
import os
import re
import shutil
import struct
import subprocess
import sys

import ezdxf
from judges import audit, check, draw, failures, host_runner

HOST, OUTWRITER, BRIDGE, SRC, WORK = sys.argv[1:6]
shutil.rmtree(WORK, ignore_errors=True)
ROOT = os.path.join(WORK, "root")
os.makedirs(os.path.join(ROOT, "c", "MORVALEN", "PARTS"))
OUT = os.path.join(WORK, "out")
os.makedirs(OUT)
TEMP = os.path.join(WORK, "tmp")
host = host_runner(HOST, ROOT, temp=TEMP)
SAMPLES = os.path.join(SRC, "samples")
TOL = 1e-3


def env():
    return dict(os.environ, KORVEN_ROOT=ROOT, TEMP=TEMP, QT_QPA_PLATFORM="offscreen")


# ---- parts built byte by byte --------------------------------------------

PAYLOAD = {1: 1, 3: 3, 4: 4, 5: 5, 14: 3, 17: 0}


def part(records):
    """A version-3 part file of (kind, flags, x, y, values) records."""
    body = b""
    for kind, flags, x, y, values in records:
        values = list(values) + [0.0] * (PAYLOAD[kind] - len(values))
        body += struct.pack("<BHHHHff", kind, 0, 0xFFFF, 0, flags, x, y)
        body += struct.pack("<%df" % PAYLOAD[kind], *values)
    head = struct.pack("<Hff", 3, 0, 0) + b"\0" * 64 + struct.pack("<HHH", len(records), 0, 0)
    return head + body + b"\0\0"


# A plate 100 x 60 with four holes of radius 4 and one of radius 6, an arc
# turning counter-clockwise and one turning clockwise, a dashed line, a
# point and a rectangle: 9 lines, 5 circles, 2 arcs, 1 point.
PLATE = [(4, 0, 0, 0, [100, 0]), (4, 0, 100, 0, [0, 60]), (4, 0, 100, 60, [-100, 0]), (4, 0, 0, 60, [0, -60]),
         (1, 0, 15, 15, [4]), (1, 0, 85, 15, [4]), (1, 0, 15, 45, [4]), (1, 0, 85, 45, [4]), (1, 0, 50, 30, [6]),
         (5, 0, 50, 30, [20, 0, math.pi / 2]), (5, 0, 30, 50, [5, 0, -math.pi / 2]),
         (4, 0x40, 10, 30, [20, 0]), (17, 0, 95, 55, []), (3, 0, 60, 5, [20, 10, 0])]
# Holes at coordinates whose six decimals do not survive a float turn.
HOLES = [(4, 0, 0, 0, [200, 0]), (4, 0, 200, 0, [0, 30]), (4, 0, 200, 30, [-200, 0]), (4, 0, 0, 30, [0, -30]),
         (1, 0, 185, 15, [4]), (1, 0, 12.7, 15.3, [3.3]), (1, 0, 101.6, 7.9, [1.7]), (1, 0, 57.15, 22.2, [2.55])]
# A circle stored as a clockwise full turn (it came out as a
# sliver arc), a half arc of radius 0.0001 and an arc of radius 100 and
# 0.0005 degrees (both were left out without a word), and a line of 5e-5
# (written as a point).
SHORT_SWEEP = math.radians(0.0005)
ARCS = [(4, 0, 0, 0, [80, 0]), (4, 0, 80, 0, [0, 30]), (4, 0, 80, 30, [-80, 0]), (4, 0, 0, 30, [0, -30]),
        (5, 0, 20, 15, [2, math.pi, -2 * math.pi]), (5, 0, 40, 5, [0.0001, 0, math.pi]),
        (5, 0, 60, -90, [100, math.pi / 2 - SHORT_SWEEP / 2, SHORT_SWEEP]), (4, 0, 70, 20, [5e-5, 0])]
SWEEPS = {"arcs": [0.0005, 180.0]}  # the sweeps of the arcs written, in degrees
BUILT = {"plate": (PLATE, {"LINE": 9, "CIRCLE": 5, "ARC": 2, "POINT": 1}, (0, 0, 100, 60)),
         "holes": (HOLES, {"LINE": 4, "CIRCLE": 4}, (0, 0, 200, 30)),
         "arcs": (ARCS, {"LINE": 5, "CIRCLE": 1, "ARC": 2}, (0, 0, 80, 30))}

inputs = {}  # name -> (path, kind, expected counts or None, expected box or None)
for name, (records, want, box) in BUILT.items():
    p = os.path.join(WORK, name + ".prt")
    with open(p, "wb") as f:
        f.write(part(records))
    inputs[name] = (p, "prt", want, box)

# ---- the bundled samples, and what the suite makes of them ---------------

for rel in ("outwriter/panel.prt", "import/bracket.imp", "sheetsolver/hat.imp", "sheetsolver/tube.imp",
            "parts/bracket.3d", "parts/plate.3d", "parts/angle_bracket.3d", "partbridge/bracket.3d"):
    name = rel.replace("/", "_").replace(".", "_")
    inputs[name] = (os.path.join(SAMPLES, rel), os.path.splitext(rel)[1][1:], None, None)

for rel in ("parts/plate.3d", "parts/bracket.3d"):
    stem = os.path.splitext(os.path.basename(rel))[0]
    for cmd, tag in (("sheet-export", "se"), ("flat-part", "fp")):
        p = os.path.join(WORK, "%s_%s.prt" % (tag, stem))
        rc, _, err = host(cmd, os.path.join(SAMPLES, rel), p)
        if check(rc == 0, "%s %s: %s" % (cmd, rel, err)):
            inputs["%s_%s" % (tag, stem)] = (p, "prt", None, None)

# A drawing of lines, arcs, circles and holes, with a text, a dimension and
# a block inserted twice (the block: a square with a hole).
doc = ezdxf.new("R2000", setup=True)
msp = doc.modelspace()
for a, b in (((0, 0), (120, 0)), ((120, 0), (120, 80)), ((120, 80), (0, 80)), ((0, 80), (0, 0))):
    msp.add_line(a, b)
msp.add_circle((20, 20), 5)
msp.add_circle((100, 60), 7.5)
msp.add_arc((60, 40), 15, 30, 150)
msp.add_text("PLATE", dxfattribs={"height": 5}).set_placement((40, 70))
msp.add_linear_dim(base=(0, -10), p1=(0, 0), p2=(120, 0)).render()
blk = doc.blocks.new("CELL")
for a, b in (((0, 0), (10, 0)), ((10, 0), (10, 10)), ((10, 10), (0, 10)), ((0, 10), (0, 0))):
    blk.add_line(a, b)
blk.add_circle((5, 5), 2)
msp.add_blockref("CELL", (30, 40))
msp.add_blockref("CELL", (80, 10))
drawing = os.path.join(WORK, "drawing.dxf")
doc.saveas(drawing)
p = os.path.join(WORK, "drawing.prt")
rc, _, err = host("cadread", drawing, p)
if check(rc == 0, "cadread %s: %s" % (drawing, err)):
    inputs["drawing"] = (p, "prt", None, None)

# ---- every route ---------------------------------------------------------

outputs = {}  # name -> list of (route, path, scale)


def routed(name, route, path, scale, rc, err):
    if check(rc == 0 and os.path.exists(path), "%s %s: exit %s %s" % (route, name, rc, err.strip())):
        outputs.setdefault(name, []).append((route, path, scale))


script = []
for name, (path, kind, _, _) in sorted(inputs.items()):
    for ext in ("dxf", "igs"):
        out = os.path.join(OUT, "%s.ed.%s" % (name, ext))
        rc, _, err = host("export-drawing", path, out, "--inch")
        routed(name, "export-drawing", out, 1.0, rc, err)
    for ext in ("dxf", "igs"):
        out = os.path.join(OUT, "%s.edmm.%s" % (name, ext))
        rc, _, err = host("export-drawing", path, out, "--metric")
        routed(name, "export-drawing --metric", out, 25.4, rc, err)
    if kind == "prt":
        for ext in ("dxf", "igs"):
            out = os.path.join(OUT, "%s.cw.%s" % (name, ext))
            rc, _, err = host("cadwrite", path, out)
            routed(name, "cadwrite", out, 1.0, rc, err)
        for option in ("pd", "pdd"):
            out = os.path.join(OUT, "%s.fb%s.dxf" % (name, option))
            r = subprocess.run([BRIDGE, path, out, option], capture_output=True, text=True, timeout=120, env=env())
            routed(name, "FormatBridge " + option, out, 1.0, r.returncode, r.stdout + r.stderr)
    script.append(("load-part " if kind == "prt" else "load-file ") + path)
    for ext in ("dxf", "igs"):
        script.append("export " + os.path.join(OUT, "%s.ow.%s" % (name, ext)))
with open(os.path.join(ROOT, "win.ini"), "w") as f:
    f.write("[Morvalen]\nUNITS=1\n")
script_path = os.path.join(WORK, "outwriter.txt")
with open(script_path, "w") as f:
    f.write("units inch\n" + "\n".join(script) + "\nquit\n")
r = subprocess.run([OUTWRITER, "--script", script_path], capture_output=True, text=True, timeout=300, env=env())
check(r.returncode == 0, "OutWriter script: exit %s %s" % (r.returncode, r.stderr.strip()))
for name in sorted(inputs):
    for ext in ("dxf", "igs"):
        out = os.path.join(OUT, "%s.ow.%s" % (name, ext))
        routed(name, "OutWriter", out, 1.0, 0 if os.path.exists(out) else 1, "not written")

# ---- DXF: ezdxf ----------------------------------------------------------

KINDS = ("LINE", "ARC", "CIRCLE", "POINT")


def geometry(doc):
    """Counts of the plain entities and their extents (arcs by their points)."""
    counts, xs, ys = {}, [], []
    for e in doc.modelspace():
        t = e.dxftype()
        if t not in KINDS:
            continue
        counts[t] = counts.get(t, 0) + 1
        if t == "LINE":
            pts = [e.dxf.start, e.dxf.end]
        elif t == "POINT":
            pts = [e.dxf.location]
        else:
            # in world coordinates; a sagitta below the radius (ezdxf divides
            # by zero for a larger one)
            pts = list(e.flattening(min(0.0002, e.dxf.radius / 100)))
        xs += [p.x for p in pts]
        ys += [p.y for p in pts]
    return counts, (min(xs), min(ys), max(xs), max(ys)) if xs else None


def same_box(a, b, tol):
    return a is not None and b is not None and all(abs(x - y) <= tol for x, y in zip(a, b))


reference = {}  # name -> (counts, box in inches)
for name in sorted(outputs):
    _, _, want, box = inputs[name]
    for route, path, scale in outputs[name]:
        if not path.endswith(".dxf"):
            continue
        label = "%s (%s)" % (os.path.basename(path), route)
        auditor_doc = ezdxf.readfile(path)
        auditor = auditor_doc.audit()
        check(not auditor.has_errors and not auditor.fixes,
              "%s: ezdxf audit %d errors, %d fixes: %s" % (
                  label, len(auditor.errors), len(auditor.fixes),
                  [str(m.message) for m in (auditor.errors + auditor.fixes)[:3]]))
        counts, got = geometry(auditor_doc)
        got = tuple(v / scale for v in got) if got else None
        if name in SWEEPS:
            sweeps = sorted((e.dxf.end_angle - e.dxf.start_angle) % 360 for e in auditor_doc.modelspace()
                            if e.dxftype() == "ARC")
            check(len(sweeps) == len(SWEEPS[name]) and
                  all(abs(a - b) <= 0.02 * b for a, b in zip(sweeps, SWEEPS[name])),
                  "%s: arc sweeps %s, built %s" % (label, sweeps, SWEEPS[name]))
        if want is not None:
            check(counts == want, "%s: entities %s, built %s" % (label, counts, want))
            check(same_box(got, box, TOL), "%s: extents %s, built %s" % (label, got, box))
        if name not in reference and route == "export-drawing":
            reference[name] = (counts, got)
        elif name in reference:
            rc_, rb = reference[name]
            check(counts == rc_, "%s: entities %s, export-drawing's %s" % (label, counts, rc_))
            check(same_box(got, rb, TOL), "%s: extents %s, export-drawing's %s" % (label, got, rb))

# ---- IGES: Open CASCADE --------------------------------------------------

igs = [(name, route, path) for name in sorted(outputs) for route, path, _ in outputs[name] if path.endswith(".igs")]
# (the box is compared in inches, so every unit of file is judged alike)
tcl = ["proc judge {f} {",
       "  puts \"@@FILE $f\"",
       "  if {[catch {igesread $f a *} e]} { puts \"@@READFAIL $e\"; return }",
       "  puts \"@@DATA\"; catch {puts [xstep data c]}",
       "  puts \"@@TPS\"; catch {puts [tpstat *s]}",
       "  puts \"@@BOX [bounding a -optimal]\"",
       "  set n 0; set closed 0",
       "  foreach e [explode a E] { incr n; if {[regexp {VERTEX\\s*:\\s*1\\s} [nbshapes $e]]} { incr closed } }",
       "  puts \"@@EDGES $n $closed\"",
       "}"]
for _, _, path in igs:
    tcl.append("judge {%s}" % path)
raw = draw(WORK, "\n".join(tcl)) if igs else ""
results, cur = {}, None
for line in raw.splitlines():
    if line.startswith("@@FILE "):
        cur = results.setdefault(line[7:].strip(), {"fails": [], "items": 0, "shapes": 0, "section": None})
        continue
    if cur is None:
        continue
    if line.startswith("@@READFAIL"):
        cur["readfail"] = line
    elif line.startswith("@@DATA"):
        cur["section"] = "data"
    elif line.startswith("@@TPS"):
        cur["section"] = "tps"
    elif line.startswith("@@BOX"):
        cur["box"] = [float(v) for v in line.split()[1:7]]
    elif line.startswith("@@EDGES"):
        cur["edges"], cur["closed"] = (int(v) for v in line.split()[1:3])
    elif cur["section"] == "data" and re.match(r"^\s*\d+\s+F:", line):
        cur["fails"].append(line.strip())
    elif cur["section"] == "tps" and re.match(r"^\[\s*\d+\s*\]:\d+: DE : ", line):
        cur["items"] += 1
        cur["shapes"] += "Result:TopoDS_" in line.replace(" ", "")


def written_entities(path):
    """Entities of the file besides its matrices."""
    lines = open(path, errors="replace").read().splitlines()
    d = [l for l in lines if len(l) >= 73 and l[72] == "D"]
    types = [int(d[i][0:8]) for i in range(0, len(d), 2)]
    return sum(1 for t in types if t != 124)


for name, route, path in igs:
    label = "%s (%s)" % (os.path.basename(path), route)
    r = results.get(path)
    if not check(r is not None and "readfail" not in r and "box" in r, "%s: Open CASCADE did not read it: %s" % (
            label, r and r.get("readfail"))):
        continue
    check(not r["fails"], "%s: load check fails %s" % (label, r["fails"][:3]))
    entities = written_entities(path)
    check(r["items"] == entities and r["shapes"] == entities,
          "%s: %d entities written, %d transferred, %d shapes" % (label, entities, r["items"], r["shapes"]))
    # DRAW works in millimetres whatever the file's unit: back to inches.
    box = [v / 25.4 for v in r["box"]]
    box = (box[0], box[1], box[3], box[4])
    _, _, want, built = inputs[name]
    circles = want.get("CIRCLE", 0) if want else reference.get(name, ({}, None))[0].get("CIRCLE", 0)
    check(r["closed"] == circles, "%s: %d full circles, the source has %d" % (label, r["closed"], circles))
    if want:
        curves = sum(n for k, n in want.items() if k != "POINT")
        check(r["edges"] == curves, "%s: %d edges, the source has %d curves" % (label, r["edges"], curves))
    source_box = built if built else reference.get(name, (None, None))[1]
    check(same_box(box, source_box, 2 * TOL), "%s: box %s, the source's %s" % (label, box, source_box))

# ---- the suite's own IGES readers read the same files ---------------------
for name in BUILT:
    if name in SWEEPS:
        continue  # short arcs: the readers' own rule for them is judged with the readers
    records, want, box = BUILT[name]
    for route, path, scale in outputs.get(name, []):
        if not path.endswith(".igs"):
            continue
        label = "%s (%s)" % (os.path.basename(path), route)
        rc, out, err = host("import-drawing", path, os.path.join(WORK, "back.imp"))
        got = dict(l.split(": ", 1) for l in out.splitlines() if ": " in l)
        check(rc == 0 and all(int(got.get(k.lower() + "s", -1)) == n for k, n in want.items()),
              "%s: import-drawing reads %s, built %s %s" % (label, out.replace("\n", "; "), want, err))
        rc, out, err = host("cadread", path, os.path.join(WORK, "back.prt"))
        check(rc == 0 and "extents: %g %g" % ((box[2] - box[0]) * scale, (box[3] - box[1]) * scale) in out,
              "%s: cadread reads %s %s" % (label, out.replace("\n", "; "), err))

# ---- failed exports -------------------------------------------------------
# Export-drawing wrote an empty drawing for an empty part and exited 0.
empty = os.path.join(WORK, "empty.prt")
with open(empty, "wb") as f:
    f.write(part([]))
for ext in ("dxf", "igs", "cdl"):
    out = os.path.join(OUT, "empty." + ext)
    rc, _, err = host("export-drawing", empty, out)
    check(rc != 0 and not os.path.exists(out) and "No relevant data" in err,
          "export-drawing of an empty part to .%s: exit %d, file %s, %r" % (ext, rc, os.path.exists(out), err))
    with open(out, "w") as f:
        f.write("older")
    rc, _, err = host("export-drawing", empty, out)
    check(rc != 0 and open(out).read() == "older", "export-drawing of an empty part replaced the older .%s" % ext)
# Cadwrite only said " erro when save dxf file" for a part it could not load.
newer = os.path.join(WORK, "newer.prt")
with open(newer, "wb") as f:
    f.write(struct.pack("<H", 31) + part([(4, 0, 0, 0, [1, 0])])[2:])
out = os.path.join(OUT, "newer.dxf")
rc, _, err = host("cadwrite", newer, out)
last = err.strip().splitlines()[-1] if err.strip() else ""
check(rc != 0 and not os.path.exists(out) and last.startswith("error:") and "unsupported version 31" in last,
      "cadwrite of a version 31 part: exit %d, last message %r" % (rc, last))
rc, _, err = host("cadwrite", inputs["plate"][0], os.path.join(OUT, "plate.txt"))
last = err.strip().splitlines()[-1] if err.strip() else ""
check(rc != 0 and ".txt" in last and "not a .dxf" in last, "cadwrite to .txt: exit %d, last message %r" % (rc, last))

print("%d inputs, %d DXF and %d IGES files judged, %d failures" % (
    len(inputs), sum(1 for n in outputs for _, p, _ in outputs[n] if p.endswith(".dxf")), len(igs), len(failures)))
sys.exit(1 if failures else 0)
