#!/usr/bin/python3
"""The IGES reader of the drawing import library judged by Open CASCADE.

Every hand-made drawing of the fixture folder is read by the probe (the
library's own reader) and by OCCT's DRAW (pload DATAEXCHANGE, igesread,
listtypes, bounding): the entries per type must agree, and so must the box
of the geometry, except for the drawings OCCT does not place (scaled
instances, arrays), whose box is the one worked out by hand. The two
samples of occt-misc must read without error or hang, with whatever the
reader made inside OCCT's box. With HOST, each drawing is also converted
to a part file by `host cadread` (the export road), whose extents must be
the box's width and height.

usage: iges_occt_check.py PROBE DRAW FIXTURES WORKDIR [HOST]
"""
import os
import subprocess
import sys

from judges import check, draw, failures

PROBE, DRAW, FIXTURES, WORK = sys.argv[1:5]
HOST = sys.argv[5] if len(sys.argv) > 5 else None
os.makedirs(WORK, exist_ok=True)
# Millimetres per unit, by the reader's units code.
MM = [25.4, 1, 304.8, 1609344, 1000, 1e6, 0.0254, 0.001, 10, 0.0000254]
# Boxes worked out by hand where OCCT places nothing of its own.
BY_HAND = {"arrays.igs": [-6, -26, 0, 27, 15, 0], "chain.igs": [20, 5, 0, 25, 15, 0]}
# Chords of curves lie within 0.05 of them; arcs and lines are exact.
TOLERANCE = {"conics.igs": 0.06, "splines.igs": 0.06, "surfaces.igs": 0.06}


def occt(path):
    out = draw(WORK, f"""igesread {path} r *
puts "TYPES [listtypes]"
if {{[isdraw r]}} {{ puts "BOX [bounding r -optimal]" }} else {{ puts "BOX none" }}""", exe=DRAW)
    types, box = {}, None
    in_types = False
    for line in out.splitlines():
        if line.startswith("TYPES"):
            in_types = True
            continue
        if line.startswith("BOX"):
            in_types = False
            v = line.split()[1:]
            box = [float(x) for x in v] if len(v) == 6 else None
            continue
        w = line.split()
        if in_types and len(w) >= 3 and w[0].isdigit() and w[1].isdigit():
            types[int(w[1])] = types.get(int(w[1]), 0) + int(w[0])
    return types, box


def ours(path):
    p = subprocess.run([PROBE, path], capture_output=True, text=True, timeout=300)
    out = {"rc": p.returncode, "types": {}, "box": None, "units": 1, "text": p.stdout + p.stderr}
    for line in p.stdout.splitlines():
        w = line.split()
        if not w:
            continue
        if w[0] == "type":
            out["types"][int(w[1])] = int(w[2])
        elif w[0] == "units":
            out["units"] = int(w[1])
        elif w[0] == "box" and w[1] != "none":
            out["box"] = [float(x) for x in w[1:7]]
    return out


def part_extents(path):
    out = os.path.join(WORK, "part.prt")
    p = subprocess.run([HOST, "cadread", path, out], capture_output=True, text=True, timeout=300)
    if p.returncode != 0:
        return None, p.stdout + p.stderr
    for line in p.stdout.splitlines():
        if line.startswith("extents:"):
            return [float(v) for v in line.split()[1:3]], ""
    return None, p.stdout


def near(a, b, tol):
    return all(abs(x - y) <= tol for x, y in zip(a, b))


for name in sorted(os.listdir(FIXTURES)):
    if not name.endswith(".igs"):
        continue
    path = os.path.join(FIXTURES, name)
    mine = ours(path)
    check(mine["rc"] == 0, f"{name}: the reader failed: {mine['text']}")
    theirs, box = occt(path)
    check(theirs == mine["types"], f"{name}: entries per type {mine['types']} != OCCT's {theirs}")
    want = BY_HAND.get(name, box)
    check(want is not None and mine["box"] is not None, f"{name}: no box (ours {mine['box']}, OCCT {box})")
    if want is not None and mine["box"] is not None:
        f = MM[mine["units"]]
        got = [v * f for v in mine["box"]]
        tol = TOLERANCE.get(name, 1e-3)
        check(near(got, want, tol), f"{name}: box {got} != {want}")
        if HOST:
            ext, err = part_extents(path)
            check(ext is not None, f"{name}: host cadread failed: {err}")
            if ext is not None:
                size = [(want[3] - want[0]) / f, (want[4] - want[1]) / f]
                check(near(ext, size, 2 * tol + 1e-3), f"{name}: part extents {ext} != {size}")
    print(f"{name}: {len(mine['types'])} types, box {mine['box']}")

# The samples of occt-misc: solids whose curves all lie on surfaces.
for sample in ("bearing.iges", "hammer.iges"):
    path = os.path.join("/usr/share/opencascade/data/iges", sample)
    if not os.path.exists(path):
        check(False, f"{sample}: occt-misc is not installed")
        continue
    try:
        mine = ours(path)
    except subprocess.TimeoutExpired:
        check(False, f"{sample}: the reader did not end")
        continue
    check(mine["rc"] == 0, f"{sample}: the reader failed: {mine['text']}")
    theirs, box = occt(path)
    check(box is not None, f"{sample}: OCCT read nothing")
    if mine["box"] is not None and box is not None:
        f = MM[mine["units"]]
        got = [v * f for v in mine["box"]]
        inside = all(got[i] >= box[i] - 1e-3 for i in range(3)) and all(got[3 + i] <= box[3 + i] + 1e-3 for i in range(3))
        check(inside, f"{sample}: box {got} outside OCCT's {box}")
    print(f"{sample}: box {mine['box']}, OCCT {box}")

if failures:
    print(f"{len(failures)} failure(s)")
    sys.exit(1)
print("all drawings agree")
