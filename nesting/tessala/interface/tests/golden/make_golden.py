#!/usr/bin/env python3
"""The intermediate files of the profile-file fixture job, computed from the
job's input elements and the file rules, without the engine.

The fixture job (ProfileFilesTest.cpp, FixtureJob) is written below as data:
the parts, the irregular stock, the tool, the clamp and the sheet settings.
This script chains the elements into loops, builds the contours, orients
them, unites the tool hits with the cut outline, and writes the profile
files, their mirrored copies, the part loops files, the tools file and the
task file by the formats' rules. The labels come from the engine's text
tables in nesting/tessala/data (the run reads the same tables).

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

NO_GRAIN = -999.0

# ---- The fixture job ------------------------------------------------------------------
# A line is ("L", x, y, dx, dy, code), an arc ("A", cx, cy, r, a0, sweep, code).
# A tool-hit block on a line: (tool number, [(x, y, angle), ...]).


def rect(x, y, w, h, code):
    return [("L", x, y, w, 0.0, code), ("L", x + w, y, 0.0, h, code),
            ("L", x + w, y + h, -w, 0.0, code), ("L", x, y + h, 0.0, -h, code)]


SETTINGS = {
    # NSetSheetInfo(1, 3, 1, 2, 10, 10, 10, 10, 1, 0.95, 0)
    "start_corner": 1, "part_spacing": 2.0, "borders": (10.0, 10.0, 10.0, 10.0),
    "grid_option": 0,
    # the defaults the fixture leaves: machine type 2 (punching), beam width 0,
    # edge allowance 0, ir-stocks first, tolerance 0.0001
    "machine_type": 2, "beam_width": 0.0, "edge_allowance": 0.0, "ir_stock_first": 1,
    "tolerance": 0.0001,
}
JOB_NAME = "default"
STOCK_SHEETS = [  # quantity, y size, x size, priority, grain
    (3, 1250.0, 2500.0, 1, NO_GRAIN),
]
IR_STOCKS = [  # name, quantity, priority, grain, elements
    ("SKEL", 1, 2, NO_GRAIN, rect(0, 0, 800, 600, 1) + rect(300, 200, 100, 80, 0)),
]
TOOLS = [  # number, elements
    (5, [("A", 0.0, 0.0, 4.0, 0.0, 2 * math.pi, 0)]),
]
TAB_HITS = {0: [(5, [(50.0, 0.0, 0.0), (150.0, 0.0, 0.0)])]}  # element index -> blocks
PARTS = [
    # name, quantity, angles, priority, grain, mirror, elements, hits, lead-in elements
    ("SQUARE", 4, [], 1, NO_GRAIN, 0, rect(0, 0, 100, 100, 1), {}, []),
    ("DISC", 2, [0.0, math.pi / 2, math.pi], 1, NO_GRAIN, 0,
     [("A", 50.0, 50.0, 50.0, 0.0, 2 * math.pi, 1)], {}, []),
    ("PLATE", 2, [], 2, NO_GRAIN, 0,
     rect(0, 0, 300, 200, 1) + [("A", 60.0, 100.0, 20.0, 0.0, 2 * math.pi, 0)]
     + rect(150, 50, 100, 100, 0), {}, []),
    ("TAB", 3, [], 1, NO_GRAIN, 1,
     [("L", 0.0, 0.0, 200.0, 0.0, 1), ("L", 200.0, 0.0, 0.0, 50.0, 1),
      ("A", 150.0, 50.0, 50.0, 0.0, math.pi, 1), ("L", 100.0, 50.0, -100.0, 0.0, 1),
      ("L", 0.0, 50.0, 0.0, -50.0, 1)],
     TAB_HITS, [("L", 0.0, 25.0, -10.0, 0.0, 1)]),
]
CLAMPS = [(100.0, 0.0, 160.0, 30.0, 0.0)]  # xmin, ymin, xmax, ymax, xstk

FILES = ["SQUARE.vec", "_TSQUARE.vec", "DISC.vec", "PLATE.vec", "_TPLATE.vec", "TAB.vec",
         "_TTAB.vec", "_MTAB.vec", "_T_MTAB.vec", "TAB.vcl", "_MTAB.vcl", "SKEL.stk",
         "default.job", "default.tls"]

# ---- Text tables ----------------------------------------------------------------------


def table_entry(path, key, number):
    """Entry `number` of section `&key` of the first language of lang.tbl."""
    section = None
    with open(path, encoding="latin-1") as f:
        for line in f:
            line = line.strip()
            if line.startswith("&"):
                section = line[1:]
            elif section == key and line:
                num, _, text = line.partition(" ")
                if num == str(number):
                    return text.strip('"')
    raise KeyError(key)


V = message_texts(os.path.join(DATA, "filefmt.msg"), "V")
J = message_texts(os.path.join(DATA, "filefmt.msg"), "J")
CS = message_texts(os.path.join(DATA, "quillor.msg"), "CS")
LANG = os.path.join(DATA, "lang.tbl")

# ---- Elements, chaining, contours -----------------------------------------------------


def is_circle(e):
    return e[0] == "A" and abs(e[5]) >= 2 * math.pi - 0.0001


def start(e):
    if e[0] == "L":
        return (e[1], e[2])
    return (e[1] + e[3] * math.cos(e[4]), e[2] + e[3] * math.sin(e[4]))


def end(e):
    if e[0] == "L":
        return (e[1] + e[3], e[2] + e[4])
    return (e[1] + e[3] * math.cos(e[4] + e[5]), e[2] + e[3] * math.sin(e[4] + e[5]))


def reverse(e):
    if e[0] == "L":
        x, y = end(e)
        return ("L", x, y, -e[3], -e[4], e[5])
    return ("A", e[1], e[2], e[3], e[4] + e[5], -e[5], e[6])


def code(e):
    return e[-1]


def meet(p, q, tol):
    dx, dy = abs(p[0] - q[0]), abs(p[1] - q[1])
    return dx <= tol and dy <= tol and dx * dx + dy * dy < tol * tol


def d2(p, q):
    return (p[0] - q[0]) ** 2 + (p[1] - q[1]) ** 2


def chain_loops(elements, tolerance):
    """Loops as lists of (element, input index), in the order they were closed."""
    tol = max(tolerance, 0.001)
    left = list(enumerate(elements))
    loops = []
    while left:
        seed = next((k for k, (_, e) in enumerate(left) if code(e) != -1), None)
        if seed is None:
            break
        chain = [left.pop(seed)]
        if not is_circle(chain[0][1]):
            while not meet(start(chain[0][1]), end(chain[-1][1]), 0.0001):
                best = None
                for k, (i, e) in enumerate(left):
                    if code(e) == -1 or is_circle(e):
                        continue
                    cs, ce = start(chain[0][1]), end(chain[-1][1])
                    s, t = start(e), end(e)
                    mine = None
                    for ok, dist, how in ((meet(s, cs, tol), d2(s, cs), "rev-front"),
                                          (meet(t, cs, tol), d2(t, cs), "front"),
                                          (meet(s, ce, tol), d2(s, ce), "back"),
                                          (meet(t, ce, tol), d2(t, ce), "rev-back")):
                        if ok and (mine is None or dist < mine[0]):
                            mine = (dist, how)
                    if mine and (best is None or mine[0] < best[0]):
                        best = (mine[0], mine[1], k)
                if best is None:
                    break
                i, e = left.pop(best[2])
                how = best[1]
                if how.startswith("rev"):
                    e = reverse(e)
                if how.endswith("front"):
                    chain.insert(0, (i, e))
                else:
                    chain.append((i, e))
        loops.append(chain)
    return loops


def loop_contour(loop):
    """Ring of [x, y, bulge]; a full circle is one vertex with the radius as bulge."""
    if len(loop) == 1 and is_circle(loop[0][1]):
        e = loop[0][1]
        return [[e[1], e[2], e[3]]]
    ring = []
    for _, e in loop:
        x, y = start(e)
        ring.append([x, y, 0.0 if e[0] == "L" else math.tan(e[5] / 4)])
    return ring


def signed_area(ring):
    if len(ring) == 1:
        return math.pi * ring[0][2] ** 2 * (1 if ring[0][2] >= 0 else -1)
    s = 0.0
    for k, (x, y, b) in enumerate(ring):
        nx, ny = ring[(k + 1) % len(ring)][:2]
        s += (x * ny - nx * y) * 0.5
        if abs(b) > 0.0001:
            theta = 4 * math.atan(b)
            r = math.hypot(nx - x, ny - y) / (2 * abs(math.sin(theta / 2)))
            s += r * r / 2 * (theta - math.sin(theta))
    return s


def reverse_contour(ring):
    """The head stays; each vertex takes its former predecessor's negated bulge."""
    if len(ring) == 1:
        return [[ring[0][0], ring[0][1], -ring[0][2]]]
    n = len(ring)
    order = [0] + list(range(n - 1, 0, -1))
    return [[ring[k][0], ring[k][1], -ring[(k - 1) % n][2]] for k in order]


def oriented(ring, ccw):
    if len(ring) == 1:
        return [[ring[0][0], ring[0][1], abs(ring[0][2]) * (1 if ccw else -1)]]
    return ring if (signed_area(ring) > 0) == ccw else reverse_contour(ring)


def outline_loops(elements):
    """(outside loop, [hole loops]) of an input outline: the loop of the largest
    area is the outside, the others holes in list order."""
    loops = chain_loops(elements, SETTINGS["tolerance"])
    areas = [abs(signed_area(loop_contour(loop))) for loop in loops]
    outer = areas.index(max(areas))
    return loops[outer], [loop for k, loop in enumerate(loops) if k != outer]


# ---- Tool hits on the cut outline -----------------------------------------------------


def tool_radius(number):
    for n, elements in TOOLS:
        if n == number:
            assert len(elements) == 1 and is_circle(elements[0]), "a round tool"
            return elements[0][3]
    raise KeyError(number)


def add_line_hits(ring, loop, hits):
    """The cut outline of a counter-clockwise outline with runs of a round tool
    along straight elements: each run is the band from its first to its last
    location, capped by the tool at both ends. The band straddles the element,
    so the union keeps the outline and replaces the piece of the element from
    one cap's crossing to the other's by the outer half of the band: a quarter
    arc, the band's outer side, a quarter arc. The ring starts at the first
    crossing met when walking the outline from its head."""
    for index, blocks in hits.items():
        for number, locations in blocks:
            r = tool_radius(number)
            e = next(e for i, e in loop if i == index)
            assert e[0] == "L"
            length = math.hypot(e[3], e[4])
            ux, uy = e[3] / length, e[4] / length
            nx, ny = uy, -ux  # outside of a counter-clockwise ring
            first, last = locations[0][:2], locations[-1][:2]
            p1 = (first[0] - r * ux, first[1] - r * uy)
            p2 = (last[0] + r * ux, last[1] + r * uy)
            q1 = (first[0] + r * nx, first[1] + r * ny)
            q2 = (last[0] + r * nx, last[1] + r * ny)
            k = next(k for k, v in enumerate(ring) if (v[0], v[1]) == start(e))
            quarter = math.tan(math.pi / 8)
            cut = [[p1[0], p1[1], quarter], [q1[0], q1[1], 0.0], [q2[0], q2[1], quarter],
                   [p2[0], p2[1], 0.0]]
            rest = ring[k + 1:] + ring[:k + 1]  # the vertices after the element, to its start
            ring = cut + rest
    return ring


# ---- Writers --------------------------------------------------------------------------


def contour_lines(ring):
    if len(ring) == 1:
        return "%f %f C %f\n" % (ring[0][0], ring[0][1], abs(ring[0][2]))
    out = ""
    for k in range(len(ring) + 1):
        x, y, b = ring[k % len(ring)]
        if abs(b) > 0.0001 and k < len(ring):
            out += "%f %f A %f\n" % (x, y, b)
        else:
            out += "%f %f\n" % (x, y)
    return out


def profile_file(own, other, outside, holes):
    text = V[0] + "\n" + "%s %s %s\n" % (V[1], own, other) + V[2] + "\n" + V[3] + "\n"
    text += "@ %s\n" % CS[5] + "%f %f\n" % (0.0, 0.0) + contour_lines(outside)
    for number, ring in holes:
        text += "@ Hole %d\n" % number + contour_lines(ring)
    return text


def mirror_profile(text, pivot_x):
    out, reference = "", True
    for line in text.splitlines():
        if line.startswith("#") or line.startswith("@"):
            out += line + "\n"
            continue
        items = line.split()
        if reference:
            out += "%-f         %-f\n" % (float(items[0]), float(items[1]))
            reference = False
            continue
        x, y = 2 * pivot_x - float(items[0]), float(items[1])
        if len(items) == 2:
            out += "%-f %-f\n" % (x, y)
        elif len(items) == 4 and items[2] == "C":
            out += "%-f %-f C %f\n" % (x, y, float(items[3]))
        elif len(items) == 4 and items[2] == "A":
            out += "%-f %-f A %f\n" % (x, y, -float(items[3]))
    return out


def mirror_loops_file(text, pivot_x):
    out = ""
    for line in text.splitlines():
        if line.startswith("@"):
            out += line + "\n"
            continue
        items = line.split()
        x, y = 2 * pivot_x - float(items[0]), float(items[1])
        if len(items) == 2:
            out += "%-f %-f\n" % (x, y)
        elif len(items) == 4 and items[2] == "A":
            out += "%-f %-f A %f\n" % (x, y, -float(items[3]))
    return out


def loops_file(loops):
    out = ""
    for loop in loops:
        for _, e in loop:
            out += "@\n"
            if e[0] == "L":
                out += "%f %f\n%f %f\n" % (start(e) + end(e))
            elif is_circle(e):
                out += "%f %f A %f\n%f %f\n" % ((e[1], e[2], e[3]) + end(e))
            else:
                out += "%f %f A %f\n%f %f\n" % (start(e) + (math.tan(e[5] / 4),) + end(e))
    return out


def tools_file():
    out = ""
    for number, elements in TOOLS:
        loop = chain_loops([e[:-1] + (1,) for e in elements], SETTINGS["tolerance"])[0]
        out += "@%d\n" % number
        for _, e in loop:
            if is_circle(e):
                out += "%f %f A %f\n" % (e[1], e[2], e[3])
            elif e[0] == "L":
                out += "%f %f\n" % start(e)
            else:
                out += "%f %f A %f\n" % (start(e) + (math.tan(e[5] / 4),))
        if len(loop) > 1:
            out += "%f %f\n" % start(loop[0][1])
    return out


def grain_text(g, sheet):
    if abs(g - NO_GRAIN) < 0.0001:
        return "%f" % 0.0 if sheet else ""  # a sheet without grain takes 0 before the record
    g = math.fmod(g, 2 * math.pi)
    return "%f" % (g + 2 * math.pi if g < 0 else g)


def task_file():
    s = SETTINGS
    gap = s["part_spacing"] + (2 * s["beam_width"] if s["machine_type"] == 1 else 0.0)
    grid = 0 if IR_STOCKS else s["grid_option"]
    left, right, bottom, top = s["borders"]
    regular_first = 0 if s["ir_stock_first"] else 1
    out = "%s\n%s\n%s %s%s\n%s\n%s\n%s\n" % (J[0], J[1], J[2], JOB_NAME, ".job", J[3], J[4], J[5])
    out += "%s\n%s %s\n%.4f\n%.4f %.4f\n%.4f %.4f %.4f\n%s %s" % (
        len(PARTS), len(STOCK_SHEETS), len(IR_STOCKS), gap, left, right, bottom, top,
        s["edge_allowance"], table_entry(LANG, "CTRL_PMR", 1)[0],
        table_entry(LANG, "STK_TYPE", 1 if regular_first else 2)[0])
    out += " %d %d %d" % (s["start_corner"], s["machine_type"], grid)
    for qty, ysize, xsize, prio, grain in STOCK_SHEETS:
        out += "\n%.4f x %.4f %d %d %s" % (ysize, xsize, qty, prio, grain_text(grain, True))
    for name, qty, prio, grain, _ in IR_STOCKS:
        out += "\n&%s %d %d %s" % (name, qty, prio, grain_text(grain, True))
    for name, qty, angles, prio, grain, mirror, _, _, _ in PARTS:
        if not angles:
            orient = table_entry(LANG, "ORIENT", 1)
        else:
            orient = "0"
            if any(abs(math.cos(a)) < 0.0001 for a in angles):
                orient += " 90"
            if any(abs(math.cos(a) + 1) < 0.0001 for a in angles):
                orient += " 180"
        out += "\n%s %s (%s) %s %d %s %s %d" % (name, name, orient,
                                               table_entry(LANG, "YESNO", mirror)[0], qty,
                                               grain_text(grain, False), "1", prio)
    if CLAMPS:
        xmin, ymin, xmax, ymax, _ = CLAMPS[0]
        out += "\nCLAMP %d %.4f %.4f" % (len(CLAMPS), xmax - xmin, ymax - ymin)
        for xmin, _, _, _, xstk in CLAMPS:
            out += "\n%.4f %.4f" % (xstk, xmin)
    return out + "\n"


def leadin_joins(outside, leadins):
    """A lead-in joins the outline when one of its ends lies on the outline's
    boundary (its slot then crosses the boundary)."""
    for e in leadins:
        for p in (start(e), end(e)):
            for k, (x, y, _) in enumerate(outside):
                nx, ny = outside[(k + 1) % len(outside)][:2]
                cross = (nx - x) * (p[1] - y) - (ny - y) * (p[0] - x)
                inside = min(x, nx) - 1e-9 <= p[0] <= max(x, nx) + 1e-9 and \
                    min(y, ny) - 1e-9 <= p[1] <= max(y, ny) + 1e-9
                if abs(cross) < 1e-9 and inside:
                    return True
    return False


def all_files():
    files = {}
    for name, _, _, _, _, mirror, elements, hits, leadins in PARTS:
        outer, holes = outline_loops(elements)
        outside = oriented(loop_contour(outer), True)
        hole_rings = [(k + 1, oriented(loop_contour(h), False)) for k, h in enumerate(holes)]
        cut = add_line_hits(outside, outer, hits) if hits else outside
        files[name + ".vec"] = profile_file(name + ".vec", name + ".dxf", outside, hole_rings)
        files["_T" + name + ".vec"] = profile_file("_T" + name + ".vec", "_T" + name + ".dxf", cut,
                                                   hole_rings)
        files[name + ".vcl"] = loops_file([outer] + holes)
        if mirror:
            pivot_x = 0.0  # the pivot of a part after the conversion
            files["_M" + name + ".vec"] = mirror_profile(files[name + ".vec"], pivot_x)
            files["_T_M" + name + ".vec"] = mirror_profile(files["_T" + name + ".vec"], pivot_x)
            if leadin_joins(outside, leadins):
                files["_M" + name + ".vcl"] = mirror_loops_file(files[name + ".vcl"], pivot_x)
    for name, _, _, _, elements in IR_STOCKS:
        outer, holes = outline_loops(elements)
        outside = oriented(loop_contour(outer), False)
        hole_rings = [(k + 1, oriented(loop_contour(h), True)) for k, h in enumerate(holes)]
        files[name + ".stk"] = profile_file(name + ".stk", name + ".dxf", outside, hole_rings)
    files[JOB_NAME + ".job"] = task_file()
    files[JOB_NAME + ".tls"] = tools_file()
    return {name: files[name] for name in FILES}


def main(argv):
    return golden_files.run(argv, __doc__, all_files)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
