#!/usr/bin/env python3
"""The report files of the report fixture (NestControlTest.cpp,
ReportFilesMatchTheirGoldenCopies), computed from the fixture's engine state
and the report rules, without the engine.

The fixture is written below as data: two part types, one stock sheet and
two layouts with their placements. This script turns the placements into the
host's frame, folds them into grids and writes the layout files (.sym, .sgd)
and the summary (.sum) by the formats' rules. The labels come from the
engine's text table filefmt.msg, the units and decimals from quill.arg, both
in nesting/tessala/data (the run reads the same files).

  make_golden.py --check DIR   exit 1 when a file in DIR differs
  make_golden.py --write DIR   write the files into DIR
"""
import math
import os
import sys

# The shared --check/--write command line (tools/testing/golden_files.py).
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "..", "tools", "testing"))
import golden_files  # noqa: E402

# The engine's data folder and its message files (nesting/tessala/tests/engine_tables.py).
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tests"))
from engine_tables import DATA, message_texts  # noqa: E402

DEGREES = 57.29577951308200312
PROGRAM = "TESSALA.DLL"

# ---- The fixture ----------------------------------------------------------------------
# Settings after the engine reset: no margins, no beam, no machine turn, no
# remnant strips, no grid mode, no strategy output.
BORDERS = (0.0, 0.0, 0.0, 0.0)  # left, right, bottom, top
BEAM = 0.0
JOB = "golden"
# Part types in list order. The outline of a w x h part is the box polygon
# (0, 0)-(w, h) whose ring starts at its (max x, min y) corner; the pivot is
# (0, 0). The areas are w * h.
PARTS = [
    {"name": "PLATE", "w": 100.0, "h": 50.0, "quantity": 4, "extra": 0, "cut": 300.0, "colour": 0},
    {"name": "TAB", "w": 30.0, "h": 30.0, "quantity": 0, "extra": 0, "cut": 0.0, "colour": 0},
]
SHEET = {"x": 1000.0, "y": 500.0, "quantity": 3, "left": 1}
# Layouts of the sheet in list order: number, repeat, extent box, entries
# (part, copies, placement x, y, angle, mirrored), each entry on the sheet
# (hole 0, level 1, item 0, marks 0, empty extent). The used area is the sum
# of the entries' net areas (the fixture sums it for layout 1 only).
LAYOUTS = [
    {"number": 1, "repeat": 2, "extent": (0.0, 0.0, 400.0, 300.0), "area_summed": True,
     "entries": [("PLATE", 1, 200.0, 100.0, 1.5707963, 0), ("PLATE", 1, 350.0, 100.0, 0.3, 0),
                 ("PLATE", 1, 500.0, 100.0, 0.0, 1)]},
    {"number": 2, "repeat": 0, "extent": None, "area_summed": False,
     "entries": [("PLATE", 1, 0.0, 0.0, 0.0, 0)]},
]
FILES = ["golden.sym", "golden.sgd", "golden.sum"]

# ---- Tables ---------------------------------------------------------------------------

S = message_texts(os.path.join(DATA, "filefmt.msg"), "S")
D = message_texts(os.path.join(DATA, "filefmt.msg"), "D")


def units():
    """Unit name and decimal places of quill.arg (lines after the comments:
    work folder, output folder, unit name, decimals)."""
    with open(os.path.join(DATA, "quill.arg"), encoding="latin-1") as f:
        lines = [l.strip() for l in f if not l.startswith("#")]
    return lines[2], int(lines[3])


UNIT, DECIMALS = units()
assert UNIT.upper() in ("MM", "METRIC"), "plain decimal lengths (unit type 0)"


def length(v):
    return ("%.*f" % (DECIMALS, v))[:14]


# ---- Result finishing -----------------------------------------------------------------


def part(name):
    return next(p for p in PARTS if p["name"] == name)


def normalize(a):
    a = math.fmod(a, 2 * math.pi)
    if a < 0:
        a += 2 * math.pi
    return 0.0 if abs(a) < 0.0001 or abs(a - 2 * math.pi) < 0.0001 else a


def snap(a):
    a = normalize(a)
    q = round(a / (math.pi / 2))
    if abs(a - q * math.pi / 2) <= 0.00001:
        a = q * math.pi / 2
    d = a * DEGREES
    q = round(d / 90)
    if abs(d - 90 * q) <= 0.0001:
        a = q * 90 / DEGREES
    return normalize(a)


def to_host(name, x, y, angle, mirrored):
    """The engine places the outline turned about its first ring vertex and
    then moved by (x, y); the host's placement is where the pivot (0, 0) goes."""
    p = part(name)
    hx, hy = p["w"], 0.0  # the ring's first vertex
    if mirrored:
        assert angle == 0, "the fixture's mirrored copy is not turned"
    c, s = math.cos(angle), math.sin(angle)
    px = x + hx - (c * hx - s * hy)
    py = y + hy - (s * hx + c * hy)
    left, _, bottom, _ = BORDERS
    return px + left - BEAM / 2, py + bottom - BEAM / 2, snap(normalize(angle)), mirrored


def finish():
    layouts = []
    for lay in LAYOUTS:
        ext = lay["extent"] or (0.0, 0.0, 0.0, 0.0)
        placements = [(name, copies) + to_host(name, x, y, a, m)
                      for name, copies, x, y, a, m in lay["entries"]]
        placements.sort(key=lambda q: q[0].upper())  # stable: by name, case ignored
        used = sum(part(n)["w"] * part(n)["h"] for n, *_ in lay["entries"]) if lay["area_summed"] else 0.0
        layouts.append({"number": lay["number"], "repeat": lay["repeat"], "minx": ext[0], "miny": ext[1],
                        "width": ext[2] - ext[0] - BEAM, "height": ext[3] - ext[1] - BEAM,
                        "placements": placements, "used": used})
    layouts.sort(key=lambda l: l["number"])  # one priority: the old order of numbers
    for k, l in enumerate(layouts):
        l["number"] = k + 1
    left, right, bottom, top = BORDERS
    sheet_x = SHEET["x"] + left + right - BEAM
    sheet_y = SHEET["y"] + bottom + top - BEAM
    return layouts, sheet_x, sheet_y


# ---- Placement grids ------------------------------------------------------------------


def cmp_angle(a, b):
    return 0 if abs(a - b) <= 0.000001 else (1 if a > b else -1)


def cmp_coord(a, b):
    if a - b > 0.000199:
        return 1
    if b - a > 0.000199:
        return -1
    return 0


def insert_sorted(items, item, keys):
    """Before the first greater item; keys: (field, comparer) in order."""
    for k, other in enumerate(items):
        for field, cmp in keys:
            c = cmp(other[field], item[field])
            if c != 0:
                break
        if c > 0:
            items.insert(k, item)
            return
    items.append(item)


def same(a, b):
    return 0 if a == b else (1 if a > b else -1)


def grids(placements):
    """(x, y, angle, mirrored) list -> grids (x, y, angle, mirrored, stepX, stepY, countX, countY)."""
    ordered = []
    for x, y, a, m in placements:
        insert_sorted(ordered, {"x": x, "y": y, "a": a, "m": m},
                      [("m", same), ("a", cmp_angle), ("y", cmp_coord), ("x", cmp_coord)])
    runs, run = [], None
    for p in ordered:
        joins = run is not None and abs(p["a"] - run["a"]) <= 0.000001 and p["m"] == run["m"] and \
            abs(p["y"] - run["y"]) <= 0.000201
        if joins and run["count"] > 1:
            joins = abs(p["x"] - run["last"] - run["step"]) <= 0.000201
        if joins:
            if run["count"] == 1:
                run["step"] = p["x"] - run["x"]
            run["count"] += 1
            run["last"] = p["x"]
        else:
            run = {"x": p["x"], "y": p["y"], "a": p["a"], "m": p["m"], "step": 0.0, "count": 1,
                   "last": p["x"]}
            insert_sorted(runs, run, [("m", same), ("a", cmp_angle), ("x", cmp_coord), ("y", cmp_coord)])
    out, grid = [], None
    for r in runs:
        joins = grid is not None and abs(r["a"] - grid["a"]) <= 0.000001 and r["m"] == grid["m"] and \
            abs(r["x"] - grid["x"]) <= 0.000201 and r["count"] == grid["cx"] and \
            abs(r["step"] - grid["sx"]) <= 0.000201
        if joins and grid["cy"] > 1:
            joins = abs(r["y"] - grid["lasty"] - grid["sy"]) <= 0.000201
        if joins:
            if grid["cy"] == 1:
                grid["sy"] = r["y"] - grid["y"]
            grid["cy"] += 1
            grid["lasty"] = r["y"]
        else:
            grid = {"x": r["x"], "y": r["y"], "a": r["a"], "m": r["m"], "sx": r["step"], "sy": 0.0,
                    "cx": r["count"], "cy": 1, "lasty": r["y"]}
            insert_sorted(out, grid, [("x", cmp_coord), ("y", cmp_coord)])
    return out


# ---- Files ----------------------------------------------------------------------------


def layout_header(ext):
    text = "%s\n%s %s%s\n%s %s\n%s\n%s\n" % (S[0], S[1], JOB, ext, S[2], PROGRAM, S[3], S[4])
    blank = " " * 20  # the timing texts after the reset
    for k in range(5, 10):
        text += S[k].replace("%s", blank) + "\n"
    return text + S[10] + "\n"


def layout_file(ext, layouts, sheet_x, sheet_y):
    text = layout_header(ext)
    copies = sum(c * l["repeat"] for l in layouts for _, c, *_ in l["placements"])
    text += "%s %s\n%s %d\n%s %d\n%s %d %d\n" % (S[11], JOB, S[12], len(PARTS), S[13], copies, S[14],
                                                len(layouts), 0)
    left, _, bottom, _ = BORDERS
    offset = 0.0
    for l in layouts:
        if l["repeat"] <= 0:
            continue
        x0, y0 = l["minx"] + left + offset, l["miny"] + bottom
        text += "%s (%f %f) (%f %f)\n" % (S[15], x0, y0, x0 + l["width"], y0 + l["height"])
        text += "%s (%f %f) x %d\n" % (S[16], sheet_y, sheet_x, l["repeat"])
        text += "%s %.2f\n" % (S[17], l["used"])
        if ext == ".sym":
            for name, _, x, y, a, m in l["placements"]:
                text += "(%s%s %f %f %f %d %d %d)\n" % ("_M" if m else "", name, x + offset, y, a * DEGREES,
                                                        part(name)["colour"], 0, 1)
        else:
            # one group: the same name, item 0 and level 1
            names = {name.upper() for name, *_ in l["placements"]}
            assert len(names) == 1
            name = l["placements"][0][0]
            for g in grids([(x, y, a, m) for _, _, x, y, a, m in l["placements"]]):
                text += "(%s%s %f %f %f %f %f %d %d %d %d %f %f %f %f %d)\n" % (
                    "_M" if g["m"] else "", name, g["x"] + offset, g["y"], g["a"] * DEGREES, g["sx"], g["sy"],
                    g["cx"], g["cy"], 0, 0, 0.0, 0.0, 0.0, 0.0, 1)
        offset += 1.1 * sheet_x
    return text


def summary_file(layouts, sheet_x, sheet_y):
    w = max(20, max(len(p["name"]) for p in PARTS) + 2)

    def row(label, values):
        return ("%-*s" % (w, label)) + "".join("%-20s" % v for v in values) + "\n"

    def pct(a, b):
        return "0.0%" if b < 0.0001 else "%.2f%%" % (100.0 * a / b)

    d = DECIMALS
    text = "\n%s\n%s : %s\n\n" % (D[21], D[13], JOB.upper())
    sheet_area = sheet_x * sheet_y
    for k in range(0, len(layouts), 3):
        block = layouts[k:k + 3]
        text += row(D[14], ["%s #%d" % (D[14], l["number"]) for l in block])
        text += row(D[22], ["%d" % l["repeat"] for l in block]) + "\n"
        text += row(D[15], ["%sx%s" % (length(sheet_y), length(sheet_x)) for _ in block])
        text += row(D[16], ["%sx%s" % (length(l["width"]), length(l["height"])) for l in block]) + "\n"
        size = [l["width"] * l["height"] for l in block]
        text += row(D[16] + "/", [" %.*f/" % (d, a) for a in size])
        text += row(D[24], ["%.*f" % (d, sheet_area) for _ in block])
        text += row("", [pct(a, sheet_area) for a in size]) + "\n"
        text += row(D[17], ["%.*f/" % (d, l["used"]) for l in block])
        text += row(D[16], [" %.*f" % (d, a) for a in size])
        text += row("", [pct(l["used"], a) for l, a in zip(block, size)]) + "\n"
        text += D[51] + "\n"
        text += row(D[46], ["%.2f" % sum(part(n)["cut"] * c for n, c, *_ in l["placements"]) for l in block])
        text += "\n" + D[18] + "\n"
        total = [[0, 0] for _ in block]
        for p in PARTS:
            cells = []
            for t, l in zip(total, block):
                n = sum(c for name, c, *_ in l["placements"] if name == p["name"])
                t[0] += n
                t[1] += p["quantity"]
                cells.append("%d/%d" % (n, p["quantity"]))
            text += row(p["name"].upper(), cells)
        text += "\n" + row(D[20], ["%d/%d" % tuple(t) for t in total]) + "\n\n"
    text += D[12] + "\n\n" + row(D[18], [D[22], D[49]])
    totals = [0, 0, 0, 0]
    for p in PARTS:
        nested = sum(c * l["repeat"] for l in layouts for name, c, *_ in l["placements"] if name == p["name"])
        within, beyond = min(nested, p["quantity"]), max(0, nested - p["quantity"])
        totals = [totals[0] + within, totals[1] + p["quantity"], totals[2] + beyond, totals[3] + p["extra"]]
        text += row(p["name"], ["%d/%d" % (within, p["quantity"]),
                                "%d/%d" % (beyond, p["extra"]) if p["extra"] > 0 else D[52]])
    text += "\n" + row(D[47], ["%d/%d" % tuple(totals[:2]), "%d/%d" % tuple(totals[2:])]) + "\n\n"
    used = SHEET["quantity"] - SHEET["left"]
    text += row(D[14], [D[19]])
    text += row("%sx%s" % (length(sheet_y), length(sheet_x)), ["%d" % used])
    text += "\n" + row(D[19], ["%d" % used]) + "\n\n"
    return text


def all_files():
    layouts, sheet_x, sheet_y = finish()
    return {"golden.sym": layout_file(".sym", layouts, sheet_x, sheet_y),
            "golden.sgd": layout_file(".sgd", layouts, sheet_x, sheet_y),
            "golden.sum": summary_file(layouts, sheet_x, sheet_y)}


def main(argv):
    return golden_files.run(argv, __doc__, all_files)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
