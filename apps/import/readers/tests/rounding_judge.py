#!/usr/bin/python3
"""Seeded drawings of the shapes whose reading depends on rounding, read by
every DXF route of the suite and judged against what the drawing holds.

Families (each drawing one, made with ezdxf):
  lines   a few straight lines at random directions through decimal points
          up to 1e5 from the origin, each cut into pieces that overlap, lie
          inside one another, touch end to end or repeat (either way round);
          every end an exact decimal on its line.
  arcs    circles with decimal centres and radii, cut into arcs that overlap,
          touch or repeat, some of them drawn through blocks turned and
          mirrored (x scale -1) so that they land on the circle, some as
          polyline bulges, some seen from below (extrusion -z).
  curves  ellipses (parts of them) and splines of sizes 0.1 to 5000 inside
          blocks inserted at scales in blocks inserted at scales, and as
          arrays; circles and arcs through blocks scaled unequally.
Lines are LINEs or two-point polylines; drawings are in inches or mm.
A POINT at a known corner below everything gives the part files' origin.

The routes: import-drawing (the importer's readers, `.imp`), cadread and
cadread --own (cadreader_probe: the DrawPort road and CadReader's own
readers, part files), FormatBridge dp (its part file must be the probe's
byte for byte) and the importer program (`import --script`, 3-D `.imp`).

The judge, apart from the readers (the pieces' union worked out exactly in
fractions by the generator, the curves by ezdxf):
  lines   on the CadReader roads every line's records are its union's
          intervals: as many, each end on the line and at an end of the
          union; no stretch in two records. The importer keeps lines as
          drawn: as many records, the same total length.
  arcs    on the CadReader roads every circle's records are its union's
          arcs (a full turn one circle), each with a positive sweep; the
          importer keeps every arc, with its sweep.
  curves  every route's chords lie within the chord tolerance 0.05 of
          ezdxf's curve, and the curve within it of the chords.

Usage: rounding_judge.py HOST PROBE IMPORT FORMATBRIDGE WORK SEEDS
(SEEDS: "1,2,3" or "100-199"). Exit 1 with every difference printed."""
import math
import os
import random
import shutil
import subprocess
import sys
import time
from fractions import Fraction

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import content_judge as cj  # noqa: E402

TOLERANCE = 0.05


def decimal(units, digits):
    """units * 10**-digits, written exactly."""
    return Fraction(units, 10 ** digits)


def fl(q):
    return float(q)


# ------------------------------------------------------------ generators

def union_intervals(pieces):
    """Closed intervals (Fractions) joined where they meet or overlap."""
    out = []
    for a, b in sorted(pieces):
        if out and a <= out[-1][1]:
            out[-1][1] = max(out[-1][1], b)
        else:
            out.append([a, b])
    return out


def make_lines(rnd, msp, extra):
    truth = []
    for _ in range(rnd.randint(3, 6)):
        digits = rnd.choice((1, 2, 2, 3))
        reach = rnd.choice((1e2, 1e3, 1e4, 1e5 if digits < 3 else 1e4))
        unit = 10 ** digits
        ax, ay = (rnd.randint(-int(reach * unit), int(reach * unit)) for _ in range(2))
        # A random direction as an integer step of at least 1 drawing unit.
        ang = rnd.uniform(0, 2 * math.pi)
        size = rnd.uniform(1, 40)
        dx, dy = round(math.cos(ang) * size * unit), round(math.sin(ang) * size * unit)
        if dx == 0 and dy == 0:
            dx = unit
        m = rnd.choice((1, 2, 4, 5, 10))  # pieces end at multiples of 1/m of the step
        pieces = []
        for _ in range(rnd.randint(3, 7)):
            kind = rnd.choice(("overlap", "contained", "touching", "identical", "apart"))
            a = Fraction(rnd.randint(0, 20 * m), m)
            b = a + Fraction(rnd.randint(1, 8 * m), m)
            if pieces and kind == "contained":
                pa, pb = rnd.choice(pieces)
                if pb - pa > Fraction(2, m):
                    a, b = pa + Fraction(1, m), pb - Fraction(1, m)
            elif pieces and kind == "touching":
                pa, pb = rnd.choice(pieces)
                a, b = pb, pb + Fraction(rnd.randint(1, 6 * m), m)
            elif pieces and kind == "identical":
                a, b = rnd.choice(pieces)
            elif pieces and kind == "overlap":
                pa, pb = rnd.choice(pieces)
                a = (pa + pb) / 2
                a = Fraction(math.floor(a * m), m)
                b = pb + Fraction(rnd.randint(1, 4 * m), m)
            pieces.append((a, b))
        for a, b in pieces:
            p = (decimal(ax, digits) + a * decimal(dx, digits), decimal(ay, digits) + a * decimal(dy, digits))
            q = (decimal(ax, digits) + b * decimal(dx, digits), decimal(ay, digits) + b * decimal(dy, digits))
            if rnd.random() < 0.5:
                p, q = q, p
            if extra.random() < 0.25:
                msp.add_lwpolyline([(fl(p[0]), fl(p[1])), (fl(q[0]), fl(q[1]))])
            else:
                msp.add_line((fl(p[0]), fl(p[1])), (fl(q[0]), fl(q[1])))
        step = (fl(decimal(dx, digits)), fl(decimal(dy, digits)))
        origin = (fl(decimal(ax, digits)), fl(decimal(ay, digits)))
        truth.append({"origin": origin, "step": step, "pieces": len(pieces),
                      "length": sum(fl(b - a) for a, b in pieces) * math.hypot(*step),
                      "union": [(fl(a), fl(b)) for a, b in union_intervals(pieces)]})
    return truth


def arc_union(spans):
    """Union of arcs (start, sweep in degrees, Fractions) on one circle:
    the joined arcs as (start, sweep), a full turn as (0, 360)."""
    cuts = []
    for s, w in spans:
        s = s % 360
        if s + w <= 360:
            cuts.append([s, s + w])
        else:
            cuts.append([s, Fraction(360)])
            cuts.append([Fraction(0), s + w - 360])
    joined = union_intervals(cuts)
    if len(joined) > 1 and joined[0][0] == 0 and joined[-1][1] == 360:
        last = joined.pop()
        joined[0] = [last[0] - 360, joined[0][1]]
    if len(joined) == 1 and joined[0][1] - joined[0][0] >= 360:
        return [(Fraction(0), Fraction(360))]
    return [(a, b - a) for a, b in joined]


def make_arcs(rnd, doc, msp, extra):
    truth = []
    for n in range(rnd.randint(2, 4)):
        digits = rnd.choice((1, 2, 3))
        reach = rnd.choice((1e1, 1e2, 1e3, 1e4))
        unit = 10 ** digits
        cx, cy = (decimal(rnd.randint(-int(reach * unit), int(reach * unit)), digits) for _ in range(2))
        r = decimal(rnd.randint(unit, 200 * unit), digits)
        spans = []
        for _ in range(rnd.randint(2, 5)):
            kind = rnd.choice(("apart", "overlap", "touching", "identical", "contained"))
            s, w = Fraction(rnd.randint(0, 359)), Fraction(rnd.randint(5, 120))
            if spans and kind == "touching":
                ps, pw = rnd.choice(spans)
                s = (ps + pw) % 360
            elif spans and kind == "identical":
                s, w = rnd.choice(spans)
            elif spans and kind == "overlap":
                ps, pw = rnd.choice(spans)
                s = (ps + pw / 2) % 360
            elif spans and kind == "contained":
                ps, pw = rnd.choice(spans)
                if pw > 4:
                    s, w = (ps + 1) % 360, pw - 2
            spans.append((s, w))
        for k, (s, w) in enumerate(spans):
            how = rnd.choice(("direct", "turned", "mirrored"))
            if how == "direct":
                form = extra.random()
                if form < 0.2:
                    # A polyline's bulge between the arc's ends.
                    a0, a1 = math.radians(fl(s)), math.radians(fl(s + w))
                    ends = [(fl(cx) + fl(r) * math.cos(t), fl(cy) + fl(r) * math.sin(t)) for t in (a0, a1)]
                    msp.add_lwpolyline([(*ends[0], 0, 0, math.tan(math.radians(fl(w)) / 4)), (*ends[1], 0, 0, 0)],
                                       format="xyseb")
                elif form < 0.4:
                    # Drawn seen from below: extrusion -z, x mirrored, angles
                    # running the other way.
                    msp.add_arc((-fl(cx), fl(cy)), fl(r), 180 - fl(s + w), 180 - fl(s),
                                dxfattribs={"extrusion": (0, 0, -1)})
                else:
                    msp.add_arc((fl(cx), fl(cy)), fl(r), fl(s), fl(s + w))
                continue
            mirror = how == "mirrored"
            rot = rnd.randint(0, 359)
            bcx, bcy = rnd.uniform(-30, 30), rnd.uniform(-30, 30)
            # Block angles that land on [s, s + w] in the drawing.
            if mirror:
                b0, b1 = 180 - (fl(s + w) - rot), 180 - (fl(s) - rot)
            else:
                b0, b1 = fl(s) - rot, fl(s + w) - rot
            name = f"A{n}_{k}"
            blk = doc.blocks.new(name)
            blk.add_arc((bcx, bcy), fl(r), b0 % 360, b1 % 360)
            mx = -bcx if mirror else bcx
            c, sn = math.cos(math.radians(rot)), math.sin(math.radians(rot))
            px, py = fl(cx) - (c * mx - sn * bcy), fl(cy) - (sn * mx + c * bcy)
            msp.add_blockref(name, (px, py), dxfattribs={"rotation": rot, "xscale": -1 if mirror else 1})
        truth.append({"centre": (fl(cx), fl(cy)), "radius": fl(r), "arcs": len(spans),
                      "union": [(fl(a), fl(b)) for a, b in arc_union(spans)]})
    return truth


def make_curves(rnd, doc, msp, n_curves, extra):
    for n in range(n_curves):
        size = 10 ** rnd.uniform(-1, math.log10(5000))  # in the drawing
        s1, s2 = 10 ** rnd.uniform(-1, 1.5), 10 ** rnd.uniform(-1, 1.5)
        inner = size / (s1 * s2)  # in the inner block
        blk = doc.blocks.new(f"C{n}")
        ratio = rnd.choice((0.02, 0.1, 0.5, 0.9))
        t0 = rnd.uniform(0, 6)
        blk.add_ellipse((0, 0), major_axis=(inner / 2, inner / 7), ratio=ratio, start_param=t0,
                        end_param=t0 + rnd.uniform(0.5, 5.5))
        ctrl = [(inner * i / 7, inner * rnd.uniform(-0.4, 0.4)) for i in range(rnd.randint(4, 9))]
        blk.add_open_spline(ctrl, degree=rnd.choice((2, 3)))
        mid = doc.blocks.new(f"N{n}")
        mid.add_blockref(f"C{n}", (rnd.uniform(-1, 1) * inner, 0),
                         dxfattribs={"xscale": s1, "yscale": s1, "zscale": s1, "rotation": rnd.uniform(0, 360)})
        msp.add_blockref(f"N{n}", (n * 6000.0, rnd.uniform(-100, 100)),
                         dxfattribs={"xscale": s2, "yscale": s2, "zscale": s2, "rotation": rnd.uniform(0, 360)})
        # The same block again as an array, and a circle and an arc through
        # a block scaled unequally (ellipses in the drawing) in a turned one.
        # Below the others, no farther out than they lie.
        below = -6000.0
        grid = msp.add_blockref(f"C{n}", (n * 6000.0, below), dxfattribs={
            "xscale": s1 * s2, "yscale": s1 * s2, "zscale": s1 * s2, "rotation": extra.uniform(0, 360)})
        grid.grid(size=(1, 2), spacing=(inner * 1.3, inner * 1.7))
        ru = size / 10 ** extra.uniform(0, 1)
        sx, sy = 10 ** extra.uniform(-0.7, 0.7), 10 ** extra.uniform(-0.7, 0.7)
        if extra.random() < 0.5:
            sx = -sx
        u = doc.blocks.new(f"U{n}")
        u.add_circle((0, 0), ru)
        u.add_arc((ru * 3, 0), ru, extra.uniform(0, 360), extra.uniform(0, 360))
        mid_u = doc.blocks.new(f"M{n}")
        mid_u.add_blockref(f"U{n}", (0, 0), dxfattribs={"xscale": sx, "yscale": sy, "zscale": 1})
        k = 1 / max(abs(sx), abs(sy))
        msp.add_blockref(f"M{n}", (n * 6000.0, 2 * below), dxfattribs={"xscale": k, "yscale": k, "zscale": k,
                                                                 "rotation": extra.uniform(0, 360)})


def make(folder, seed):
    """The drawings of one seed: a lines, an arcs and a curves drawing."""
    import ezdxf
    from ezdxf import bbox
    out = []
    for family in ("lines", "arcs", "curves"):
        rnd = random.Random(seed * 10 + ("lines", "arcs", "curves").index(family))
        # The later fields draw from a stream of their own, so that the
        # drawings of the first families stay as they were.
        extra = random.Random(seed * 10 + 7 + ("lines", "arcs", "curves").index(family))
        doc = ezdxf.new("R2010")
        inch = extra.random() < 0.5
        doc.header["$INSUNITS"] = 1 if inch else 4
        doc.header["$MEASUREMENT"] = 0 if inch else 1
        msp = doc.modelspace()
        if family == "lines":
            truth = make_lines(rnd, msp, extra)
        elif family == "arcs":
            truth = make_arcs(rnd, doc, msp, extra)
        else:
            make_curves(rnd, doc, msp, rnd.randint(1, 3), extra)
            truth = None
        box = bbox.extents(msp, fast=False)
        corner = (math.floor(box.extmin.x) - 10.0, math.floor(box.extmin.y) - 10.0)
        msp.add_point(corner)
        path = os.path.join(folder, f"rounding{seed}_{family}.dxf")
        doc.saveas(path)
        out.append({"path": path, "family": family, "truth": truth, "corner": corner})
    return out


# ------------------------------------------------------------ judges

def seg_distance(points, segs, near=1.0):
    """For each point the distance to the nearest segment (numpy). Points
    come in runs along their curves, so a run of them is measured against
    the segments whose boxes lie within `near` of the run's box; a point
    with none that near is measured against all of them."""
    if len(segs) == 0:
        return np.full(len(points), np.inf)
    a = np.array([s[0] for s in segs])
    b = np.array([s[1] for s in segs])
    lo, hi = np.minimum(a, b), np.maximum(a, b)

    def nearest(p, a, b):
        ab = b - a
        l2 = np.maximum((ab * ab).sum(axis=1), 1e-300)
        p = p[:, None, :]
        u = np.clip(((p - a[None]) * ab[None]).sum(axis=2) / l2[None], 0, 1)
        return np.linalg.norm(p - (a[None] + u[..., None] * ab[None]), axis=2).min(axis=1)

    best = np.full(len(points), np.inf)
    for k in range(0, len(points), 128):
        p = points[k:k + 128]
        plo, phi = p.min(axis=0) - near, p.max(axis=0) + near
        close = np.all((hi >= plo) & (lo <= phi), axis=1)
        d = nearest(p, a[close], b[close]) if close.any() else np.full(len(p), np.inf)
        far = d > near
        if far.any():
            d[far] = nearest(p[far], a, b)
        best[k:k + 128] = d
    return best


def curve_points(path, grouped=False):
    """ezdxf's curves of a drawing, exploded, flattened to 1e-4; grouped,
    a list of each curve's points."""
    import ezdxf
    doc = ezdxf.readfile(path)
    groups = []
    for e in cj.exploded(doc.modelspace(), False):
        if e.dxftype() in ("ELLIPSE", "SPLINE"):
            groups.append([(v.x, v.y) for v in e.construction_tool().flattening(1e-4)])
    if grouped:
        return [np.array(g) for g in groups]
    return np.array([q for g in groups for q in g])


def judge_curves(chords, curve, shift, extra):
    """Chords (segments) against ezdxf's curve points, both ways."""
    if not chords:
        return "no chords"
    pts = curve - np.array(shift)
    seg = np.array(chords)
    # Nine points along each chord, chord by chord, so that a run of them
    # lies together.
    along = np.stack([seg[:, 0] + t * (seg[:, 1] - seg[:, 0]) for t in np.linspace(0, 1, 9)], axis=1).reshape(-1, 2)
    off_chords = seg_distance(along, [(pts[i], pts[i + 1]) for i in range(len(pts) - 1)]).max()
    off_curve = seg_distance(pts, [(np.array(a), np.array(b)) for a, b in chords]).max()
    limit = TOLERANCE * 1.02 + extra
    if off_curve > limit or off_chords > limit:
        return f"curve {off_curve:.4g} off the chords, chords {off_chords:.4g} off the curve (tolerance {TOLERANCE})"
    return None


def judge_lines_part(truth, segs, shift, eps):
    """Every true line's records are its union's intervals."""
    whys = []
    used = [False] * len(segs)
    for t in truth:
        ox, oy = t["origin"][0] - shift[0], t["origin"][1] - shift[1]
        sx, sy = t["step"]
        ln = math.hypot(sx, sy)
        ux, uy = sx / ln, sy / ln
        on = []
        for k, ((x1, y1), (x2, y2)) in enumerate(segs):
            if used[k]:
                continue
            d1 = abs((x1 - ox) * uy - (y1 - oy) * ux)
            d2 = abs((x2 - ox) * uy - (y2 - oy) * ux)
            if d1 < eps and d2 < eps:
                par = sorted((((x1 - ox) * ux + (y1 - oy) * uy) / ln, ((x2 - ox) * ux + (y2 - oy) * uy) / ln))
                on.append(par)
                used[k] = True
        on.sort()
        want = t["union"]
        if len(on) != len(want):
            whys.append(f"line through {t['origin']} step {t['step']}: {len(on)} records for {len(want)} "
                        f"stretches of its {t['pieces']} pieces")
            continue
        for (a, b), (wa, wb) in zip(on, want):
            if abs(a - wa) * ln > eps or abs(b - wb) * ln > eps:
                whys.append(f"line through {t['origin']}: record {a * ln:.6g}..{b * ln:.6g} for {wa * ln:.6g}.."
                            f"{wb * ln:.6g} along it")
    return whys


def part_arcs(path):
    """Arc and circle records of a part file: centre, radius, start and
    sweep in degrees (a circle 0, 360)."""
    import struct
    b = open(path, "rb").read()
    (n,) = struct.unpack_from("<I", b, 97)
    out = []
    for i in range(n):
        at = 101 + 93 * i
        kind = b[at]
        x, y = struct.unpack_from("<ff", b, at + 9)
        v = struct.unpack_from("<9f", b, at + 21)
        if kind == 5:
            out.append((x, y, v[0], math.degrees(v[1]), math.degrees(v[2])))
        elif kind == 1:
            out.append((x, y, v[0], 0.0, 360.0))
    return out


def part_ellipses(path):
    """Ellipse records of a part file: centre, half axes and the angle of
    the first. An ellipse the road kept whole is a curve too."""
    import struct
    b = open(path, "rb").read()
    (n,) = struct.unpack_from("<I", b, 97)
    out = []
    for i in range(n):
        at = 101 + 93 * i
        if b[at] != 25:
            continue
        x, y = struct.unpack_from("<ff", b, at + 9)
        v = struct.unpack_from("<9f", b, at + 21)
        out.append((x, y, abs(v[0]) / 2, abs(v[1]) / 2, v[2]))
    return out


def ellipse_distance(points, ellipse):
    """Each point's distance from an ellipse (x, y, a, b, angle): the
    nearest parameter by Newton's steps from the point's own angle."""
    x, y, a, b, ang = ellipse
    c, s = math.cos(ang), math.sin(ang)
    u = (points[:, 0] - x) * c + (points[:, 1] - y) * s
    v = -(points[:, 0] - x) * s + (points[:, 1] - y) * c
    best = np.full(len(points), np.inf)
    for start in (np.arctan2(v * a, u * b), np.arctan2(v, u)):
        t = start.copy()
        for _ in range(30):
            ct, st = np.cos(t), np.sin(t)
            f = (a * a - b * b) * st * ct - u * a * st + v * b * ct
            df = (a * a - b * b) * (ct * ct - st * st) - u * a * ct - v * b * st
            t = t - np.where(np.abs(df) > 1e-300, f / np.where(np.abs(df) > 1e-300, df, 1.0), 0.0)
        best = np.minimum(best, np.hypot(a * np.cos(t) - u, b * np.sin(t) - v))
    return best


def off_ellipses(groups, ellipses):
    """The points of the curves that no ellipse record stands for (those
    judged against the chords). A record stands for the one curve it passes
    nearest to, within a tenth of the tolerance of its every point: a curve
    smaller than the tolerance lying on another's record is still its own."""
    taken = set()
    for e in ellipses:
        far = [ellipse_distance(g, e).max() if len(g) else np.inf for g in groups]
        free = [i for i in range(len(groups)) if i not in taken and far[i] <= 0.1 * TOLERANCE]
        if free:
            taken.add(min(free, key=lambda i: far[i]))
    kept = [g for i, g in enumerate(groups) if i not in taken]
    return np.concatenate(kept) if kept else np.zeros((0, 2))


def judge_arcs_part(truth, arcs, shift, eps):
    whys = []
    for t in truth:
        cx, cy = t["centre"][0] - shift[0], t["centre"][1] - shift[1]
        on = [a for a in arcs if math.hypot(a[0] - cx, a[1] - cy) < eps and abs(a[2] - t["radius"]) < eps]
        for a in on:
            if not a[4] > 0:
                whys.append(f"circle at {t['centre']} r {t['radius']}: a sweep of {a[4]:.6g} degrees")
        want = t["union"]
        if len(on) != len(want):
            whys.append(f"circle at {t['centre']} r {t['radius']}: {len(on)} records for {len(want)} arcs of its "
                        f"{t['arcs']} pieces")
            continue
        got = sorted(abs(a[4]) for a in on)
        # An end within a few float steps of the centre's size of its place
        # is right: on a small circle far out that is more than a hundredth
        # of a degree.
        far = max(abs(t["centre"][0]), abs(t["centre"][1]))
        turn = max(0.01, math.degrees(4 * 1.2e-7 * far / t["radius"]))
        for g, w in zip(got, sorted(w for _, w in want)):
            if abs(g - w) > turn:
                whys.append(f"circle at {t['centre']} r {t['radius']}: sweeps {got} for {sorted(w for _, w in want)}")
                break
    return whys


def main():
    host, probe, importer, bridge, work, seeds = sys.argv[1:7]
    if "-" in seeds:
        lo, hi = (int(x) for x in seeds.split("-"))
        seed_list = list(range(lo, hi + 1))
    else:
        seed_list = [int(x) for x in seeds.split(",")]
    started = time.time()
    shutil.rmtree(work, ignore_errors=True)
    folder = os.path.join(work, "drawings")
    os.makedirs(folder)
    drawings = []
    for s in seed_list:
        drawings += make(folder, s)
    print(f"{len(drawings)} drawings of seeds {seeds} made in {time.time() - started:.1f} s")
    root = os.path.join(work, "root")
    os.makedirs(os.path.join(root, "c", "MORVALEN", "PARTS"), exist_ok=True)
    env = dict(os.environ, KORVEN_ROOT=root, QT_QPA_PLATFORM="offscreen", TEMP=os.path.join(root, "c", "tmp"),
               KORVEN_UNATTENDED="1")
    os.makedirs(env["TEMP"], exist_ok=True)
    diffs = []
    groups = {d["path"]: curve_points(d["path"], grouped=True) for d in drawings if d["family"] == "curves"}
    curves = {p: np.concatenate(g) if g else np.zeros((0, 2)) for p, g in groups.items()}

    # import-drawing: the importer's readers keep lines and arcs as drawn.
    imps = os.path.join(work, "imp")
    os.makedirs(imps)
    results = cj.run_host_script(host, env, work, ['import-drawing "%s" "%s/%d.imp"' % (d["path"], imps, n)
                                                   for n, d in enumerate(drawings, 1)], "import-drawing")
    for n, (d, r) in enumerate(zip(drawings, results), 1):
        if r is None or r[0] != 0:
            diffs.append((d["path"], "import-drawing", "refused: " + (r[1].strip()[-200:] if r else "not run")))
            continue
        s = cj.summary(r[1])
        scale = 25.4 if s.get("units") == "MM" else 1.0
        length, segs, resolution = cj.imp_geometry(os.path.join(imps, f"{n}.imp"), scale)
        if d["family"] == "lines":
            want = sum(t["pieces"] for t in d["truth"])
            if int(s["lines"]) != want or len(segs) != want:
                diffs.append((d["path"], "import-drawing", f"lines: {s['lines']} ({len(segs)} records) for {want}"))
            total = sum(t["length"] for t in d["truth"])
            if abs(length - total) > 1e-6 * total + resolution:
                diffs.append((d["path"], "import-drawing", f"length {length:.9g} for {total:.9g}"))
        elif d["family"] == "arcs":
            want = sum(t["arcs"] for t in d["truth"])
            got = int(s["arcs"]) + int(s["circles"])
            if got != want:
                diffs.append((d["path"], "import-drawing", f"arcs: {got} for {want}"))
        else:
            why = judge_curves([(np.array(a), np.array(b)) for a, b in segs], curves[d["path"]], (0, 0), 2e-6 * scale)
            if why:
                diffs.append((d["path"], "import-drawing", why))
    print(f"import-drawing judged at {time.time() - started:.1f} s")

    # cadread and cadread --own: the roads that join.
    listfile = os.path.join(work, "drawings.txt")
    with open(listfile, "w") as f:
        f.write("\n".join(d["path"] for d in drawings) + "\n")
    parts = {}
    for mode in ("dp", "own"):
        out = os.path.join(work, "parts-" + mode)
        os.makedirs(out)
        p = subprocess.run([probe] + (["--own"] if mode == "own" else []) + [listfile, out], capture_output=True,
                           text=True, env=env, timeout=1500)
        cj.check(p.returncode == 0, f"probe {mode} failed: {p.stderr[-400:]}")
        lines = {int(w[1].rstrip(":")): w for w in (l.split() for l in p.stdout.splitlines()) if len(w) > 1}
        reader = "cadread" if mode == "dp" else "cadread --own"
        for n, d in enumerate(drawings, 1):
            w = lines.get(n)
            if w is None or w[0] != "ok":
                diffs.append((d["path"], reader, "refused: " + (" ".join(w[2:]) if w else "not reported")))
                continue
            base = os.path.splitext(os.path.basename(d["path"]))[0]
            part = os.path.join(out, f"{n}.prt") if mode == "dp" else os.path.join(out, str(n), base + ".prt")
            if not os.path.exists(part):
                diffs.append((d["path"], reader, "no part file"))
                continue
            parts[(mode, d["path"])] = part
            _, segs = cj.part_geometry(part)
            shift = d["corner"]
            # Single precision: a few float steps of the largest coordinate.
            size = max([abs(c) for s in segs for q in s for c in q] + [1.0]) + max(abs(shift[0]), abs(shift[1]))
            eps = max(1e-3, 4e-6 * size)
            if d["family"] == "lines":
                whys = judge_lines_part(d["truth"], segs, shift, eps)
            elif d["family"] == "arcs":
                whys = judge_arcs_part(d["truth"], part_arcs(part), shift, eps)
            else:
                # What an ellipse record holds is judged by its points, the rest by the chords.
                ellipses = part_ellipses(part)
                curve = curves[d["path"]]
                if ellipses:
                    curve = off_ellipses([g - np.array(shift) for g in groups[d["path"]]], ellipses) + np.array(shift)
                why = None
                if segs or len(curve):
                    why = judge_curves([(np.array(a), np.array(b)) for a, b in segs], curve, shift, 4e-7 * size)
                whys = [why] if why else []
            for why in whys:
                diffs.append((d["path"], reader, why))
        print(f"{reader} judged at {time.time() - started:.1f} s")

    # FormatBridge dp: the probe's part file byte for byte.
    for d in drawings:
        out = os.path.join(work, "bridge.prt")
        if os.path.exists(out):
            os.remove(out)
        p = subprocess.run([bridge, d["path"], out, "dp"], capture_output=True, text=True, env=env, timeout=120)
        ref = parts.get(("dp", d["path"]))
        if p.returncode != 0 or not os.path.exists(out):
            diffs.append((d["path"], "FormatBridge", "refused: " + (p.stdout + p.stderr).strip()[-200:]))
        elif ref is None or open(out, "rb").read() != open(ref, "rb").read():
            diffs.append((d["path"], "FormatBridge", "its part file is not the probe's"))
    print(f"FormatBridge judged at {time.time() - started:.1f} s")

    # The importer program: the same readers as import-drawing, through its
    # session; its counts of lines and arcs must be import-drawing's.
    truths = {d["path"]: cj.truth(d["path"], False) for d in drawings if d["family"] != "curves"}
    cj.importer_program(importer, env, work, sorted(truths), truths,
                        lambda path, reader, why: diffs.append((path, reader, why)))
    print(f"importer program judged at {time.time() - started:.1f} s")
    cj.report(diffs, len(drawings))


if __name__ == "__main__":
    main()
