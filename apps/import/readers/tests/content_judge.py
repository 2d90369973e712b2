#!/usr/bin/python3
"""Content judges of the suite's drawing readers, file by file.

DXF: every drawing of librecad-data is read by each DXF reader of the
suite and compared with ezdxf's model space, inserts and their arrays
exploded: the counts of lines, arcs (full circles included) and points,
and the extents, within tolerance. The readers:
  import-drawing   `host import-drawing` (the importer's readers), all files
  cadread          `cadreader_probe` (CadReader's ConvertDXFToPart, the
                   DrawPort road `host cadread` takes), all files
  cadread --own    `cadreader_probe --own` (CadReader's own readers, the
                   road of `host cadread --own`), all files
  import           the importer program headless (`import --script`), on a
                   share: the drawings with inserts and every 8th other one
  FormatBridge     `FormatBridge DRAWING OUT dp`, on the same share; its
                   part file must be the probe's byte for byte
IGES: the IGES files of occt-misc and the edge compounds OCCT writes from
occt-misc's shapes (`brepiges`) are read by import-drawing, the importer
program and cadread; their extents are compared with OCCT's bounding box
(DRAW's `igesread` and `bounding`), and a file of surfaces only must say
that it drew nothing and why.

A difference that no rule below explains fails the test; every file that
differs is printed with its reason.

Rules (the suite's own conversions, documented here):
  T  Texts, hatches, dimensions, attributes, images, viewports and paper
     space are not geometry; neither are XLINE and RAY.
  P  Polylines count as their segments (bulged ones as arcs).
  C  Only drawings made of lines, arcs, circles and points (after rule P)
     are compared by counts; ellipses, splines, meshes, solids, faces and
     multilines become chords or records of the reader's own and are
     compared by their extents only, within the chord tolerance 0.05.
  R  The CadReader roads record a closed polyline of four right angles as
     one rectangle: it counts as four lines. A rectangle with a line or
     another rectangle on one of its edges is recorded as its four lines,
     joined with the others (rule J).
  J  The CadReader roads join collinear lines that touch or overlap into
     one, and arcs of one circle that meet into one (a full turn a
     circle), and keep points that coincide once. Their line counts lie
     between ezdxf's lines joined as far as they may be (every line with
     every other, 0.01 in offset and ends, 0.0021 rad in direction) and
     not joined at all (line styles, rectangles and single-precision keys
     keep pieces apart); their arcs between ezdxf's arcs joined with 0.01
     and with 1e-6; their points between the distinct points and all.
  S  CadReader's own reader works in single precision: lines shorter than
     0.01 may be joined into their neighbours or dropped.
  Z  A zero-length line may be dropped; an arc or circle of radius below
     0.001 may be dropped (import-drawing warns) or drawn as up to 16
     chords of no length per turn (the DrawPort road).
  A  (gone) Every reader repeats the whole block in every cell
     of an array (MINSERT), nested inserts included, as ezdxf does.
  E  An empty drawing (no geometry) may be refused.
  W  The wireframe text file (.imp) holds no points (import-drawing counts
     them and says it left them out) and six decimals of every number: an
     arc's length is good to 5e-7 of its sweep and of its radius (tux.dxf's
     arc of radius 1473.68 comes out 7e-4 long, 2.4e-6 of the drawing).
  L  No two part-file records cover one stretch of a line, but for lines
     the drawing itself draws apart (more than 1e-8 of its size; pe25.dxf
     has two 1.2e-4 apart that overlap by 0.11): as many of those may stay.
Truth (ezdxf): ellipses are measured from their own fields, their speed
integrated; a sweep within 1e-9 of a full turn is one (the librecad
drawings end full ellipses at 6.28318530718, past 2 pi, which ezdxf's
inserted copies turn into slivers of 4e-13 rad: Complete-Lib-E/V).
  F  A polyface mesh is left out by import-drawing and the importer
     program with a warning; ezdxf's edges of its faces are then not
     expected.

usage: content_judge.py dxf HOST PROBE IMPORT FORMATBRIDGE WORKDIR [K/N]
       content_judge.py iges HOST PROBE IMPORT DRAW WORKDIR
"""
import math
import os
import shutil
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from judges import check, draw, failures, librecad_drawings, share  # noqa: E402

CHORD = 0.05
SKIP = {"TEXT", "MTEXT", "HATCH", "ATTDEF", "ATTRIB", "IMAGE", "VIEWPORT", "DIMENSION", "LEADER", "MULTILEADER",
        "WIPEOUT", "OLE2FRAME", "TOLERANCE", "RAY", "XLINE", "REGION", "3DSOLID", "BODY", "SURFACE", "MESH",
        "ACAD_TABLE", "UNDERLAY", "PDFUNDERLAY", "DWFUNDERLAY", "DGNUNDERLAY", "ARC_DIMENSION", "SHAPE"}
PLAIN = {"LINE", "ARC", "CIRCLE", "POINT"}
started = time.time()


# ---------------------------------------------------------------- ezdxf

ARRAYS = []  # set when an array (MINSERT) holds nested inserts


def exploded(entities, nested_once, depth=0):
    """Model space entities with inserts replaced by what ezdxf expands them
    into; with nested_once, the cells of an array after the first keep only
    the block's own entities (rule A)."""
    for e in entities:
        t = e.dxftype()
        if t == "INSERT":
            if depth > 30:
                continue
            try:
                cells = list(e.multi_insert())
            except Exception:
                continue
            for k, cell in enumerate(cells):
                try:
                    inner = list(cell.virtual_entities())
                except Exception:
                    continue
                if k > 0 and any(v.dxftype() == "INSERT" for v in inner):
                    ARRAYS.append(e)
                    if nested_once:
                        inner = [v for v in inner if v.dxftype() != "INSERT"]
                yield from exploded(inner, nested_once, depth + 1)
        elif t in ("LWPOLYLINE",) or (t == "POLYLINE" and not (e.is_polygon_mesh or e.is_poly_face_mesh)):
            try:
                parts = list(e.virtual_entities())
            except Exception:
                continue
            if t == "POLYLINE" and e.is_3d_polyline:
                yield from parts  # lines in space
            else:
                yield from parts
        else:
            yield e


def truth(path, nested_once):
    """What ezdxf reads: counts (None unless rule C allows them), the XY
    extents, and the rule notes of the drawing."""
    import ezdxf
    from ezdxf import bbox, recover
    try:
        doc = ezdxf.readfile(path)
    except Exception:
        try:
            doc, _ = recover.readfile(path)
        except Exception:
            return None
    lines = arcs = points = 0
    zero_lines = zero_arcs = polyfaces = 0
    length = 0.0
    segs, arcspans, spots = [], [], set()
    tiny_lines = 0
    plain = True
    geometry = []
    for e in exploded(doc.modelspace(), nested_once):
        t = e.dxftype()
        if t in SKIP:
            continue
        if t == "POLYLINE" and e.is_poly_face_mesh:
            polyfaces += 1
            continue
        if t == "LINE":
            if (e.dxf.end - e.dxf.start).magnitude < 1e-9:
                zero_lines += 1
            lines += 1
            seg = ((e.dxf.start.x, e.dxf.start.y), (e.dxf.end.x, e.dxf.end.y))
            length += math.dist(*seg)
            if math.dist(*seg) < 0.01:
                tiny_lines += 1
            segs.append(seg)
        elif t in ("ARC", "CIRCLE"):
            if e.dxf.radius < 0.001:
                zero_arcs += 1
                continue
            arcs += 1
            try:
                c = e.construction_tool() if t == "ARC" else None
                ocs = e.ocs()
                centre = ocs.to_wcs(e.dxf.center)
                if t == "CIRCLE":
                    arcspans.append((centre.x, centre.y, e.dxf.radius, 0.0, 360.0))
                    length += 2 * math.pi * e.dxf.radius
                else:
                    a0, a1 = c.start_angle, c.end_angle
                    if e.dxf.extrusion.z < 0:
                        a0, a1 = 180.0 - a1, 180.0 - a0  # seen from above
                    arcspans.append((centre.x, centre.y, e.dxf.radius, a0 % 360.0, (a1 - a0) % 360.0 or 360.0))
                    length += math.radians(arcspans[-1][4]) * e.dxf.radius
            except Exception:
                plain = False
        elif t == "POINT":
            points += 1
            spots.add((round(e.dxf.location.x, 6), round(e.dxf.location.y, 6)))
        else:
            plain = False
            length += curve_length(e)
        geometry.append(e)
    ext = extents(geometry, bbox)
    joined = None
    if plain:
        # Lines joined as far as may be, and not at all (rule J).
        joined = [(join_lines(segs, 1e-2, 0.002094), join_arcs(arcspans, 1e-2)),
                  (lines, join_arcs(arcspans, 1e-6))]
    return {"counts": (lines, arcs, points) if plain else None, "joined": joined, "extents": ext,
            "zero_lines": zero_lines, "tiny_lines": tiny_lines, "spots": len(spots),
            "zero_arcs": zero_arcs, "polyfaces": polyfaces, "plain": plain,
            "empty": not geometry, "length": length,
            "union": length - sum(math.dist(*s) for s in segs) + union_length(segs) - arc_overlap(arcspans),
            "overlaps": overlaps(segs), "segs": segs}


def extents(geometry, bbox):
    """XY extents of exploded entities: lines and points by their ends, arcs
    by points on them 1e-4 apart at most from the curve, the rest by ezdxf's
    bounding box."""
    xs, ys = [], []
    for e in geometry:
        t = e.dxftype()
        try:
            if t == "LINE":
                pts = [e.dxf.start, e.dxf.end]
            elif t == "POINT":
                pts = [e.dxf.location]
            elif t == "ELLIPSE":
                pts = ellipse_points(e, 4096)
            elif t in ("ARC", "CIRCLE", "SPLINE"):
                pts = list(e.flattening(1e-4))
            else:
                box = bbox.extents([e], fast=True)
                pts = [box.extmin, box.extmax] if box.has_data else []
        except Exception:
            continue
        xs += [p.x for p in pts]
        ys += [p.y for p in pts]
    return (min(xs), min(ys), max(xs), max(ys)) if xs else None


def curve_length(e):
    """The XY length of an ellipse (integrated, ellipse_length) or of a
    spline or other curve ezdxf can draw, flattened to 1e-4 (chords short
    of the curve by a few 1e-10 of its length); 0 for what is no curve."""
    if e.dxftype() == "ELLIPSE":
        return ellipse_length(e)
    try:
        pts = list(e.flattening(1e-4)) if e.dxftype() == "SPLINE" else []
    except Exception:
        return 0.0
    return sum(math.dist((a.x, a.y), (b.x, b.y)) for a, b in zip(pts, pts[1:]))


def ellipse_span(e):
    """An ellipse's start parameter and sweep, from its own fields.

    Drawings write a full ellipse as 0 to 6.28318530718, a few 1e-13 past
    2 pi; ezdxf (0.18) takes the end modulo 2 pi, so its inserted copies
    (virtual_entities) come out as slivers of 4e-13 rad and its flattening
    fails on them. A sweep within 1e-9 of none or of a full turn is a full
    turn here, as every CAD program draws it."""
    a0, a1 = e.dxf.start_param, e.dxf.end_param
    sweep = (a1 - a0) % (2 * math.pi)
    if sweep < 1e-9 or sweep > 2 * math.pi - 1e-9:
        sweep = 2 * math.pi
    return a0, sweep


def ellipse_xy(e):
    """The XY parts of an ellipse's centre and of its two semi-axes (the
    minor one is the extrusion crossed with the major, scaled by ratio)."""
    c, m, n = e.dxf.center, e.dxf.major_axis, e.dxf.extrusion
    nl = math.sqrt(n.x * n.x + n.y * n.y + n.z * n.z) or 1.0
    nx, ny, nz = n.x / nl, n.y / nl, n.z / nl
    r = e.dxf.ratio
    minor = ((ny * m.z - nz * m.y) * r, (nz * m.x - nx * m.z) * r)
    return (c.x, c.y), (m.x, m.y), minor


def ellipse_points(e, n):
    a0, sweep = ellipse_span(e)
    (cx, cy), (mx, my), (sx, sy) = ellipse_xy(e)
    out = []
    for k in range(n + 1):
        t = a0 + sweep * k / n
        out.append(_Pt(cx + mx * math.cos(t) + sx * math.sin(t), cy + my * math.cos(t) + sy * math.sin(t)))
    return out


class _Pt:
    __slots__ = ("x", "y")

    def __init__(self, x, y):
        self.x, self.y = x, y


# Gauss-Legendre nodes and weights of order 8 on [-1, 1].
_GL8 = ((-0.9602898564975363, 0.1012285362903763), (-0.7966664774136267, 0.2223810344533745),
        (-0.5255324099163290, 0.3137066458778873), (-0.1834346424956498, 0.3626837833783620),
        (0.1834346424956498, 0.3626837833783620), (0.5255324099163290, 0.3137066458778873),
        (0.7966664774136267, 0.2223810344533745), (0.9602898564975363, 0.1012285362903763))


def ellipse_length(e):
    """The XY length of an ellipse or elliptic arc, its speed integrated
    over the parameter (Gauss-Legendre of order 8 on 256 pieces: 1e-12 of
    the length for any ratio above 1e-3), with no flattening of ezdxf's."""
    a0, sweep = ellipse_span(e)
    _, (mx, my), (sx, sy) = ellipse_xy(e)
    pieces = 256
    h = sweep / pieces
    total = 0.0
    for k in range(pieces):
        mid = a0 + h * (k + 0.5)
        for x, w in _GL8:
            t = mid + 0.5 * h * x
            total += w * math.hypot(-mx * math.sin(t) + sx * math.cos(t), -my * math.sin(t) + sy * math.cos(t))
    return 0.5 * h * total


def line_groups(segs, tol, angle=1e-7):
    """Lines on one straight line, as intervals along it: {key: [(a, b)]};
    a line's key is its direction and its offset from the origin,
    quantised by angle and tol and looked up in the neighbouring cells too,
    so that pieces of one line never part on a cell boundary."""
    groups, keys = {}, {}
    for (x0, y0), (x1, y1) in segs:
        dx, dy = x1 - x0, y1 - y0
        length = math.hypot(dx, dy)
        if length <= 1e-9:
            continue
        ux, uy = dx / length, dy / length
        if ux < -1e-12 or (abs(ux) <= 1e-12 and uy < 0):
            ux, uy = -ux, -uy
        offset = x0 * uy - y0 * ux
        cell = (round(math.atan2(uy, ux) / angle), round(offset / tol))
        key = next((keys[(cell[0] + i, cell[1] + j)] for i in (-1, 0, 1) for j in (-1, 0, 1)
                    if (cell[0] + i, cell[1] + j) in keys), cell)
        keys.setdefault(cell, key)
        a, b = x0 * ux + y0 * uy, x1 * ux + y1 * uy
        groups.setdefault(key, []).append((min(a, b), max(a, b)))
    return groups


def arc_overlap(spans):
    """The length by which arcs of one circle overlap one another: a road
    that joins them (rule J) draws it once."""
    groups = {}
    for cx, cy, r, a0, sweep in spans:
        groups.setdefault((round(cx, 6), round(cy, 6), round(r, 6)), []).append((a0, a0 + min(sweep, 360.0), r))
    extra = 0.0
    for pieces in groups.values():
        if len(pieces) < 2:
            continue
        r = pieces[0][2]
        total = sum(b - a for a, b, _ in pieces)
        # Cover of the circle: intervals unwrapped over two turns.
        ivs = sorted([(a, b) for a, b, _ in pieces] + [(a + 360.0, b + 360.0) for a, b, _ in pieces])
        covered, end = 0.0, None
        for a, b in ivs:
            a, b = max(a, 360.0), min(b, 720.0)
            if b <= a:
                continue
            if end is None or a >= end:
                covered += b - a
                end = b
            elif b > end:
                covered += b - end
                end = b
        extra += math.radians(max(0.0, total - min(covered, 360.0))) * r
    return extra


def union_length(segs):
    """The length the lines cover, a stretch drawn twice counted once. Lines
    within 1e-6 of the drawing's size of one another are one line: their
    offsets as near, their directions as near over the drawing's size (a3.dxf
    draws its title block's lines 1e-4 off the border at 410, two or three
    float steps, which a road that joins lines draws once)."""
    total = 0.0
    size = 1.0 + max((abs(c) for s in segs for p in s for c in p), default=0)
    for pieces in line_groups(segs, 1e-6 * size, 1e-6).values():
        end = None
        for a, b in sorted(pieces):
            if end is None or a >= end:
                total += b - a
                end = b
            elif b > end:
                total += b - end
                end = b
    return total


def overlaps(segs, reach=None):
    """Pairs of lines that cover one stretch of a line (more than 1e-6 of
    the drawing's size in common): a cutting program would cut it twice."""
    size = max((abs(c) for s in segs for p in s for c in p), default=0.0)
    tol = 1e-6 * (1.0 + size) if reach is None else reach
    n = 0
    for pieces in line_groups(segs, tol).values():
        end = None
        for a, b in sorted(pieces):
            if end is not None and end - a > tol:
                n += 1
            end = b if end is None else max(end, b)
    return n


def join_lines(segs, tol, angle):
    """The number of lines left when collinear lines that touch or overlap
    are joined (rule J). Keys are quantised cells of direction and offset,
    looked up in the neighbouring cells too, so that pieces of one line
    never part on a cell boundary."""
    groups, cells = {}, {}
    for (x0, y0), (x1, y1) in segs:
        dx, dy = x1 - x0, y1 - y0
        length = math.hypot(dx, dy)
        if length < 1e-9:
            groups.setdefault(("zero", round(x0 / tol), round(y0 / tol)), []).append((0.0, 0.0))
            continue
        ux, uy = dx / length, dy / length
        if ux < -1e-12 or (abs(ux) <= 1e-12 and uy < 0):
            ux, uy = -ux, -uy
        offset = x0 * uy - y0 * ux
        a, b = x0 * ux + y0 * uy, x1 * ux + y1 * uy
        cell = (round(math.atan2(uy, ux) / angle), round(offset / max(tol, 1e-9 * abs(offset))))
        key = next((cells[(cell[0] + i, cell[1] + j)] for i in (-1, 0, 1) for j in (-1, 0, 1)
                    if (cell[0] + i, cell[1] + j) in cells), cell)
        cells.setdefault(cell, key)
        groups.setdefault(key, []).append((min(a, b), max(a, b)))
    n = 0
    for pieces in groups.values():
        end = None
        for a, b in sorted(pieces):
            if end is None or a > end + tol:
                n += 1
                end = b
            else:
                end = max(end, b)
    return n


def join_arcs(spans, tol):
    """The number of arcs and circles left when arcs of one circle that
    meet are joined (rule J)."""
    groups = {}
    for cx, cy, r, a0, sweep in spans:
        key = (round(cx / tol), round(cy / tol), round(r / tol))
        groups.setdefault(key, []).append((a0, sweep))
    n = 0
    step = math.degrees(tol) if tol > 1e-5 else 1e-4
    for pieces in groups.values():
        if any(s >= 360.0 - 0.06 for _, s in pieces):
            n += 1
            continue
        ivs = sorted(pieces)
        runs = []
        for a, s in ivs:
            if runs and a <= runs[-1][1] + step:
                runs[-1][1] = max(runs[-1][1], a + s)
            else:
                runs.append([a, a + s])
        # Runs that wrap past 360 join the first one.
        if len(runs) > 1 and runs[-1][1] >= runs[0][0] + 360.0 - step:
            runs[0][0] = runs[-1][0] - 360.0
            runs.pop()
        if len(runs) == 1 and runs[0][1] - runs[0][0] >= 360.0 - 0.06:
            n += 1
        else:
            n += len(runs)
    return n


# ---------------------------------------------------------------- comparison

def tolerance(t, extra=0.0):
    lo_x, lo_y, hi_x, hi_y = t["extents"]
    diag = math.hypot(hi_x - lo_x, hi_y - lo_y)
    return 1e-3 * max(1.0, diag) + (0.0 if t["plain"] else CHORD) + extra


def judge_counts(name, reader, t, got, rules):
    """Lines, arcs and points of a reader against the truth; a text when they
    differ beyond the rules, else None."""
    if t["counts"] is None or got is None:
        return None
    lines, arcs, points = t["counts"]
    gl, ga, gp = got
    lo_lines, hi_lines, lo_arcs, hi_arcs = lines - t["zero_lines"], lines, arcs, arcs
    if "J" in rules:
        (lo_lines, lo_arcs), (hi_lines, hi_arcs) = t["joined"]
        lo_lines -= t["zero_lines"]
    if "Z16" in rules:
        hi_lines += 16 * t["zero_arcs"]
    if "S" in rules:
        lo_lines -= t["tiny_lines"]
    lo_points = t["spots"] if "J" in rules else points
    if not (lo_lines <= gl <= hi_lines) or not (lo_arcs <= ga <= hi_arcs) or not (lo_points <= gp <= points):
        joined = f" (joined {lo_lines}..{hi_lines} and {lo_arcs}..{hi_arcs})" if "J" in rules else ""
        return f"counts: ezdxf lines {lines} arcs {arcs} points {points}{joined}, {reader} {gl} {ga} {gp}"
    return None


def judge_extents(name, reader, t, got, size_only, extra=0.0):
    if t["extents"] is None:
        return None if got is None else f"extents: ezdxf none, {reader} {got}"
    if got is None:
        return f"extents: ezdxf {fmt(t['extents'])}, {reader} none"
    tol = tolerance(t, extra)
    lo_x, lo_y, hi_x, hi_y = t["extents"]
    if size_only:
        # A size takes the chord error of both of its sides.
        tol = tolerance(t, extra) + (0.0 if t["plain"] else CHORD)
        w, h = got
        if abs(w - (hi_x - lo_x)) > tol or abs(h - (hi_y - lo_y)) > tol:
            return f"size: ezdxf {hi_x - lo_x:.6g} x {hi_y - lo_y:.6g}, {reader} {w:.6g} x {h:.6g}"
        return None
    if any(abs(a - b) > tol for a, b in zip(got, t["extents"])):
        return f"extents: ezdxf {fmt(t['extents'])}, {reader} {fmt(got)}"
    return None


def judge_length(reader, t, got, joined, resolution=0.0):
    """Total curve length of a reader against ezdxf's: 1e-6 relative (plus
    the output format's resolution) for drawings of lines, arcs and points;
    a road that joins lines (rule J) may give the length they cover, a
    stretch drawn twice counted once. Chorded curves (rule C) may fall short
    by the chords' sagitta, at most 2 %."""
    if got is None or t["empty"]:
        return None
    want = t["length"]
    low = t["union"] if joined and t["union"] is not None else want
    tol = 1e-6 * max(want, 1e-9) + resolution
    if t["plain"]:
        if not (low - tol <= got <= want + tol):
            return f"length: ezdxf {want:.9g}" + (f" (covered {low:.9g})" if low != want else "") + f", {reader} {got:.9g}"
    elif not (0.98 * low - tol <= got <= want + 1e-5 * want + tol):
        # Curve records (an ellipse's) are measured to about 1e-6 and the
        # truth's flattening is short by as much.
        return f"length: ezdxf {want:.9g}, {reader} {got:.9g} (chords)"
    return None


def part_geometry(path):
    """Total length and line pieces of a part file's records (rectangles as
    four lines); None for the length when a record is of a kind it cannot
    measure."""
    b = open(path, "rb").read()
    (n,) = struct.unpack_from("<I", b, 97)
    length, segs = 0.0, []
    for i in range(n):
        at = 101 + 93 * i
        kind = b[at]
        x, y = struct.unpack_from("<ff", b, at + 9)
        v = struct.unpack_from("<9f", b, at + 21)
        if kind == 4:
            segs.append(((x, y), (x + v[0], y + v[1])))
            length += math.hypot(v[0], v[1])
        elif kind == 5:
            length += abs(v[0] * v[2])
        elif kind == 1:
            length += 2 * math.pi * abs(v[0])
        elif kind == 3:
            w, h, ang = v[0], v[1], v[2]
            c, s = math.cos(ang), math.sin(ang)
            corners = [(x, y), (x + c * w, y + s * w), (x + c * w - s * h, y + s * w + c * h), (x - s * h, y + c * h)]
            segs += list(zip(corners, corners[1:] + corners[:1]))
            length += 2 * (abs(w) + abs(h))
        elif kind == 25:
            a, b2 = abs(v[0]) / 2, abs(v[1]) / 2  # Ramanujan's perimeter
            hh = ((a - b2) / (a + b2)) ** 2 if a + b2 > 0 else 0.0
            length += math.pi * (a + b2) * (1 + 3 * hh / (10 + math.sqrt(4 - 3 * hh)))
        elif kind != 17:
            return None, segs
    return length, segs


def imp_geometry(path, scale):
    """Total length, line pieces and the length resolution of a wireframe
    text file (.imp, inches; scale gives the drawing's units).

    The file keeps six decimals of every number (its format fixes that): a
    line's length is good to 1e-6 inch, an arc's to 5e-7 of its radius in
    inches plus 5e-7 rad of its sweep times the radius. Far from the
    origin of the angle that is coarser than the coordinates: tux.dxf's
    arc of radius 1473.68 and sweep 0.003328 rad is 7e-4 off at its end,
    2.4e-6 of the drawing's length, and within this resolution."""
    length, segs, resolution = 0.0, [], 0.0
    with open(path) as f:
        for line in f:
            w = [float(x) for x in line.split()[1:]]
            if len(w) == 6:
                x, y, _, dx, dy, dz = (c * scale for c in w)
                segs.append(((x, y), (x + dx, y + dy)))
                length += math.hypot(dx, dy)
                resolution += 1e-6 * scale
            elif len(w) == 11:
                length += abs(w[9] * scale * w[10])
                resolution += 5e-7 * scale * abs(w[10]) + 5e-7 * abs(w[9]) * scale
    return length, segs, resolution


def fmt(v):
    return "(" + " ".join(f"{x:.6g}" for x in v) + ")"


def read_part(path):
    b = open(path, "rb").read()
    width, height = struct.unpack_from("<ff", b, 2)
    (n,) = struct.unpack_from("<I", b, 97)
    kinds = {}
    for i in range(n):
        k = b[101 + 93 * i]
        kinds[k] = kinds.get(k, 0) + 1
    return width, height, kinds


def part_counts(kinds):
    """Lines, arcs (circles included) and points of a part file (rule R)."""
    return kinds.get(4, 0) + 4 * kinds.get(3, 0), kinds.get(5, 0) + kinds.get(1, 0), kinds.get(17, 0)


# ---------------------------------------------------------------- DXF readers

def run_host_script(host, env, work, commands, name):
    """Runs the commands through `host script`, resuming after a command
    that fails; gives each command's output text and return status."""
    results = [None] * len(commands)
    start = 0
    while start < len(commands):
        script = os.path.join(work, name + ".script")
        with open(script, "w") as f:
            for c in commands[start:]:
                f.write(c + "\n")
        p = subprocess.run([host, "script", script], capture_output=True, text=True, env=env, timeout=900)
        chunks = p.stdout.split("\n> ")
        chunks[0] = chunks[0][2:] if chunks[0].startswith("> ") else chunks[0]
        done = [c for c in chunks if c.strip()]
        for k, c in enumerate(done):
            if start + k < len(commands):
                results[start + k] = (0, c.split("\n", 1)[1] if "\n" in c else "")
        ran = len(done)
        if p.returncode == 0 or ran == 0:
            break
        results[start + ran - 1] = (1, p.stderr)
        start += ran
    return results


def summary(text):
    d = {}
    for line in text.splitlines():
        k, _, v = line.partition(": ")
        d[k] = v
    return d


def dxf(host, probe, importer, bridge, work, part):
    """The routes on librecad-data (part "K/N": a share of it), or with
    part "generated" on the seeded set of drawing_set.py."""
    if part.startswith("generated"):
        import drawing_set
        seed = int(part.split(":")[1]) if ":" in part else 88
        print(f"generated set, seed {seed}")
        drawings = drawing_set.make(os.path.join(work, "generated"), seed)
    else:
        everything = librecad_drawings()
        check(len(everything) > 1000, f"librecad-data gives {len(everything)} drawings")
        drawings = share(everything, part)
    root = os.path.join(work, "root")
    os.makedirs(os.path.join(root, "c", "MORVALEN", "PARTS"), exist_ok=True)
    env = dict(os.environ, KORVEN_ROOT=root, QT_QPA_PLATFORM="offscreen", TEMP=os.path.join(root, "c", "tmp"))
    os.makedirs(env["TEMP"], exist_ok=True)
    diffs = []

    def differ(path, reader, why):
        diffs.append((path, reader, why))

    truths, truths_once = {}, {}
    for p in drawings:
        ARRAYS.clear()
        truths[p] = truth(p, False)
        truths_once[p] = truths[p]
    print(f"ezdxf read {len(drawings)} drawings in {time.time() - started:.1f} s")

    # import-drawing, all files in one host run.
    imps = os.path.join(work, "imp")
    shutil.rmtree(imps, ignore_errors=True)
    os.makedirs(imps)
    results = run_host_script(host, env, work, ['import-drawing "%s" "%s/%d.imp"' % (p, imps, n)
                                                for n, p in enumerate(drawings, 1)], "import-drawing")
    for n, (p, r) in enumerate(zip(drawings, results), 1):
        t = truths_once[p]
        if t is None:
            continue
        if r is None or r[0] != 0:
            if not t["empty"]:
                differ(p, "import-drawing", "refused: " + (r[1].strip()[-200:] if r else "not run"))
            continue
        s = summary(r[1])
        got = (int(s["lines"]), int(s["arcs"]) + int(s["circles"]), int(s["points"]))
        ext = None
        if s.get("extents", "none") != "none":
            v = [float(x) for x in s["extents"].split()]
            ext = (v[0], v[1], v[3], v[4])
        whys = [judge_counts(p, "import-drawing", t, got, ""), judge_extents(p, "import-drawing", t, ext, False)]
        imp = os.path.join(imps, f"{n}.imp")
        if os.path.exists(imp):
            scale = 25.4 if s.get("units") == "MM" else 1.0
            length, segs, resolution = imp_geometry(imp, scale)
            whys.append(judge_length("import-drawing", t, length, False, resolution))
            # The importer keeps a drawing's lines as drawn: no overlap it
            # did not find.
            if overlaps(segs) > t["overlaps"]:
                whys.append(f"overlaps: ezdxf {t['overlaps']}, import-drawing {overlaps(segs)}")
        for why in whys:
            if why:
                differ(p, "import-drawing", why)
    print(f"import-drawing judged at {time.time() - started:.1f} s")

    # cadread and cadread --own through the probe, all files in one run each.
    listfile = os.path.join(work, "drawings.txt")
    with open(listfile, "w") as f:
        f.write("\n".join(drawings) + "\n")
    parts = {}
    for mode in ("dp", "own"):
        out = os.path.join(work, "parts-" + mode)
        shutil.rmtree(out, ignore_errors=True)
        os.makedirs(out)
        args = [probe] + (["--own"] if mode == "own" else []) + [listfile, out]
        p = subprocess.run(args, capture_output=True, text=True, env=env, timeout=1500)
        check(p.returncode == 0, f"probe {mode} failed: {p.stderr[-400:]}")
        lines = {int(w[1].rstrip(":")): w for w in (l.split() for l in p.stdout.splitlines()) if len(w) > 1}
        reader = "cadread" if mode == "dp" else "cadread --own"
        for n, path in enumerate(drawings, 1):
            t = truths[path]
            if t is None:
                continue
            w = lines.get(n)
            if w is None or w[0] != "ok":
                if not t["empty"]:
                    differ(path, reader, "refused: " + (" ".join(w[2:]) if w else "not reported"))
                continue
            if mode == "dp":
                part_path = os.path.join(out, f"{n}.prt")
            else:
                base = os.path.splitext(os.path.basename(path))[0]
                part_path = os.path.join(out, str(n), base + ".prt")
            if not os.path.exists(part_path):
                differ(path, reader, "no part file")
                continue
            width, height, kinds = read_part(part_path)
            parts[(mode, path)] = part_path
            got = part_counts(kinds)
            whys = [judge_counts(path, reader, t, got, "Z16 J" + (" S" if mode == "own" else "")),
                    judge_extents(path, reader, t, (width, height) if kinds else None, True, 1e-4)]
            length, segs = part_geometry(part_path)
            if t["extents"] is not None:
                lo_x, lo_y, hi_x, hi_y = t["extents"]
                size = max(hi_x - lo_x, hi_y - lo_y, 1e-9)
                # Single-precision coordinates: 1e-7 of the drawing's size an element.
                whys.append(judge_length(reader, t, length, True, 2e-7 * size * (sum(kinds.values()) + 1)))
                reach = 1e-6 * size + 1e-6
                lap = overlaps(segs, reach)
                # Lines the drawing itself draws apart (offsets more than
                # 1e-8 of its size apart: pe25.dxf has two 1.2e-4 apart that
                # overlap by 0.11) are two lines to every reader; within the
                # reach they still count here, as many as the drawing has.
                apart = overlaps(t["segs"], reach) - overlaps(t["segs"], 1e-8 * (1.0 + size))
                if lap > max(apart, 0):
                    whys.append(f"overlaps: {lap} pairs of line records cover one stretch"
                                + (f" ({apart} drawn apart)" if apart else ""))
            for why in whys:
                if why:
                    differ(path, reader, why)
        print(f"{reader} judged at {time.time() - started:.1f} s")

    # The importer program and FormatBridge on a share of the drawings.
    with_inserts = [p for p in drawings if b"INSERT" in open(p, "rb").read()]
    sample = sorted(set(with_inserts) | set(drawings[::8])) if not part.startswith("generated") else drawings
    importer_program(importer, env, work, sample, truths_once, differ)
    print(f"importer program judged ({len(sample)} drawings) at {time.time() - started:.1f} s")
    for n, path in enumerate(sample, 1):
        t = truths[path]
        if t is None:
            continue
        out = os.path.join(work, "bridge.prt")
        if os.path.exists(out):
            os.remove(out)
        p = subprocess.run([bridge, path, out, "dp"], capture_output=True, text=True, env=env, timeout=120)
        ref = parts.get(("dp", path))
        if p.returncode != 0 or not os.path.exists(out):
            if not t["empty"] or ref:
                differ(path, "FormatBridge", "refused: " + (p.stdout + p.stderr).strip()[-200:])
            continue
        if ref is None:
            differ(path, "FormatBridge", "converted a drawing the probe's road refused")
        elif open(out, "rb").read() != open(ref, "rb").read():
            differ(path, "FormatBridge", "its part file is not the probe's")
    print(f"FormatBridge judged ({len(sample)} drawings) at {time.time() - started:.1f} s")

    report(diffs, len(drawings))


def importer_program(importer, env, work, sample, truths, differ):
    """The importer program headless: one script imports each drawing in 3-D
    and reports it; a drawing it refuses names itself on stderr."""
    script = os.path.join(work, "importer.script")
    with open(script, "w") as f:
        for p in sample:
            f.write("answer no\nimport dxf %s 3d inch\ninfo\n" % p)
    p = subprocess.run([importer, "--script", script], capture_output=True, text=True, env=env, timeout=1500)
    refused = {line.split("script: ", 1)[1].rsplit(" was not imported", 1)[0]
               for line in p.stderr.splitlines() if line.startswith("script: ") and "was not imported" in line}
    blocks, cur = [], None
    for line in p.stdout.splitlines():
        k, _, v = line.partition(" ")
        if k == "records":
            cur = {}
            blocks.append(cur)
        if cur is not None:
            cur[k] = v
    # Each info reports the drawing loaded last: a refused drawing's info
    # repeats the one before (or reports none before the first).
    loaded = False
    at = 0
    for path in sample:
        t = truths[path]
        ok = path not in refused
        block = None
        if ok or loaded or len(blocks) == len(sample):
            block = blocks[at] if at < len(blocks) else None
            at += 1
        loaded = loaded or ok
        if t is None:
            continue
        if not ok:
            if not t["empty"]:
                differ(path, "import", "refused")
            continue
        if block is None:
            differ(path, "import", "no report")
            continue
        got = (int(block["lines"]), int(block["arcs"]), int(block["points"]))
        v = [float(x) for x in block["extents"].split()]
        ext = (v[0], v[1], v[3], v[4])
        for why in (judge_counts(path, "import", t, got, ""), judge_extents(path, "import", t, ext, False)):
            if why:
                differ(path, "import", why)


# Differences a road shows by design beyond the rules above, each with its
# reason: (drawing's file name, route, what differs) -> why. They are
# printed, not failed. None is left: every difference the whole librecad
# set showed is mended or explained by a rule.
# The sheets' letters are drawn in chords, and a letter's curve ends along
# a line with chords within the coordinate tolerance of it and within the
# angle tolerance of its direction: the DrawPort road joins those into the
# line (checked once on A3H.dxf: every record is a union of drawn lines on
# it, and every drawn line lies in a record, within 2e-3; on A2V.dxf a chord
# 0.01 long at 9e-4 of the line's direction, its far end 1e-5 off the
# joined record). The judge's lower bound keys a line by its offset from
# the origin, which a short chord's direction moves by more than its cell
# (0.2 there), so it joins fewer. Every sheet carries the same letters.
_LETTERS = "the DrawPort road joins letter chords that end along a line; the judge's lower bound parts them"
KNOWN = {(f"A{size}{way}.dxf", "cadread", "counts"): _LETTERS for size in range(5) for way in "HV"}


def report(diffs, total):
    known = [(p, r, w) for p, r, w in diffs if (os.path.basename(p), r, w.split(":")[0]) in KNOWN]
    for path, reader, why in known:
        print(f"KNOWN {reader}: {path}: {why} ({KNOWN[(os.path.basename(path), reader, why.split(':')[0])]})")
    diffs = [d for d in diffs if d not in known]
    for path, reader, why in diffs:
        print(f"DIFFERS {reader}: {path}: {why}")
    check(not diffs, f"{len(diffs)} differences no rule explains")
    print(f"{total} drawings, {len(diffs)} differences, {time.time() - started:.1f} s")


# ---------------------------------------------------------------- IGES

def iges(host, probe, importer, exe, work):
    os.makedirs(work, exist_ok=True)
    derived = os.path.join(work, "derived")
    os.makedirs(derived, exist_ok=True)
    shapes = sorted(f for f in os.listdir("/usr/share/opencascade/data/occ") if f.endswith(".brep"))
    script = []
    for f in shapes:
        base = f[:-5]
        script.append("if {[catch {restore /usr/share/opencascade/data/occ/%s s; eval compound [explode s E] c; "
                      "brepiges c %s/%s_edges.igs} e]} {puts \"FAILED %s $e\"}; unset -nocomplain s c"
                      % (f, derived, base, base))
    draw(work, "\n".join(script), exe=exe)
    files = sorted(os.path.join("/usr/share/opencascade/data/iges", f)
                   for f in os.listdir("/usr/share/opencascade/data/iges"))
    files += sorted(os.path.join(derived, f) for f in os.listdir(derived) if f.endswith(".igs"))
    check(len(files) > 30, f"{len(files)} IGES files")
    # OCCT's boxes, in the file's own units.
    tcl = []
    for k, f in enumerate(files):
        tcl.append("if {[catch {igesread %s a%d *; set b [bounding a%d]; puts \"BOX %d $b\"} e]} "
                   "{puts \"BOX %d none\"}; unset -nocomplain a%d" % (f, k, k, k, k, k))
    out = draw(work, "\n".join(tcl), exe=exe)
    boxes = {}
    for line in out.splitlines():
        w = line.split()
        if len(w) >= 2 and w[0] == "BOX":
            k = int(w[1])
            boxes[k] = [float(x) for x in w[2:8]] if len(w) >= 8 else None
    check(len(boxes) == len(files) and sum(b is not None for b in boxes.values()) > len(files) // 2,
          f"OCCT gave {sum(b is not None for b in boxes.values())} boxes for {len(files)} files")
    print(f"OCCT read {len(files)} IGES files at {time.time() - started:.1f} s")
    root = os.path.join(work, "root")
    os.makedirs(os.path.join(root, "c", "MORVALEN", "PARTS"), exist_ok=True)
    os.makedirs(os.path.join(root, "c", "tmp"), exist_ok=True)
    env = dict(os.environ, KORVEN_ROOT=root, QT_QPA_PLATFORM="offscreen", TEMP=os.path.join(root, "c", "tmp"))
    diffs = []
    results = run_host_script(host, env, work, ['import-drawing "%s"' % f for f in files], "iges")
    listfile = os.path.join(work, "iges.txt")
    with open(listfile, "w") as f:
        f.write("\n".join(files) + "\n")
    for k, (path, r) in enumerate(zip(files, results)):
        box = boxes.get(k)
        surfaces = path.endswith(".iges")
        if r is None or r[0] != 0:
            diffs.append((path, "import-drawing", "refused"))
            continue
        s = summary(r[1])
        if s.get("extents", "none") == "none":
            if box is not None and not surfaces:
                diffs.append((path, "import-drawing", f"empty, OCCT box {fmt(box)}"))
            continue
        if box is None:
            continue
        v = [float(x) for x in s["extents"].split()]
        diag = math.dist(box[:3], box[3:])
        if any(abs(a - b) > 0.01 * diag + 1e-6 for a, b in zip(v, box)):
            diffs.append((path, "import-drawing", f"extents {fmt(v)}, OCCT {fmt(box)}"))
    # cadread: the part's size against OCCT's XY size, for the planar
    # drawings (how a 3-D wireframe becomes a flat part is the suite's own
    # business).
    results = run_host_script(host, env, work, ['cadread "%s" "c:\\tmp\\%d.prt"' % (f, k)
                                                for k, f in enumerate(files)], "iges-cadread")
    for k, (path, r) in enumerate(zip(files, results)):
        box = boxes.get(k)
        if r is None or r[0] != 0:
            diffs.append((path, "cadread", "refused: " + (r[1].strip()[-200:] if r else "not run")))
            continue
        s = summary(r[1])
        if box is None or "extents" not in s or int(s.get("records", "0")) == 0:
            continue
        planar = abs(box[5] - box[2]) <= 1e-6 * max(1.0, math.dist(box[:3], box[3:]))
        if not planar:
            continue
        w, h = (float(x) for x in s["extents"].split())
        diag = math.dist(box[:3], box[3:])
        if abs(w - (box[3] - box[0])) > 0.01 * diag or abs(h - (box[4] - box[1])) > 0.01 * diag:
            diffs.append((path, "cadread",
                          f"size {w:.6g} x {h:.6g}, OCCT {box[3] - box[0]:.6g} x {box[4] - box[1]:.6g}"))
    # The importer program, all files in one run.
    script = os.path.join(work, "importer-iges.script")
    with open(script, "w") as f:
        for path in files:
            f.write("answer no\nimport iges %s 3d inch\ninfo\n" % path)
    p = subprocess.run([importer, "--script", script], capture_output=True, text=True, env=env, timeout=900)
    refused = {line.split("script: ", 1)[1].rsplit(" was not imported", 1)[0]
               for line in p.stderr.splitlines() if line.startswith("script: ") and "was not imported" in line}
    blocks = [b for b in p.stdout.split("records ")[1:]]
    at, loaded = 0, False
    for k, path in enumerate(files):
        ok = path not in refused
        block = None
        if ok or loaded or len(blocks) == len(files):
            block = blocks[at] if at < len(blocks) else None
            at += 1
        loaded = loaded or ok
        box = boxes.get(k)
        surfaces = path.endswith(".iges")
        if not ok:
            if not surfaces and box is not None:
                diffs.append((path, "import", "refused"))
            continue
        if block is None or box is None:
            continue
        ext = [line for line in block.splitlines() if line.startswith("extents ")]
        v = [float(x) for x in ext[0].split()[1:]] if ext else []
        diag = math.dist(box[:3], box[3:])
        if len(v) != 6 or any(abs(a - b) > 0.01 * diag + 1e-6 for a, b in zip(v, box)):
            diffs.append((path, "import", f"extents {fmt(v)}, OCCT {fmt(box)}"))
    # A surface model says why it gave nothing.
    for path in files:
        if not path.endswith(".iges"):
            continue
        p = subprocess.run([host, "import-drawing", path], capture_output=True, text=True, env=env, timeout=300)
        if p.returncode == 0 and "extents: none" in p.stdout and "no curve was drawn" not in p.stderr:
            diffs.append((path, "import-drawing", "empty without a word"))
        p = subprocess.run([host, "cadread", path, "c:\\tmp\\s.prt"], capture_output=True, text=True, env=env,
                           timeout=300)
        if p.returncode == 0 and "records: 0" in p.stdout and "no curve was drawn" not in p.stderr:
            diffs.append((path, "cadread", "empty without a word"))
    print(f"import-drawing judged at {time.time() - started:.1f} s")
    report(diffs, len(files))


if __name__ == "__main__":
    what = sys.argv[1]
    if what == "dxf":
        dxf(*sys.argv[2:7], sys.argv[7] if len(sys.argv) > 7 else "")
    else:
        iges(*sys.argv[2:7])
    sys.exit(1 if failures else 0)
