#!/usr/bin/python3
"""Seeded parts and wireframes through every writer, judged by outside readers.

Each seed makes
- a CAD/CAM part (.prt): full circles of radius 0.01 to 50,000 at coordinates
  up to 1e6, arcs, lines, rectangles and points;
- a wireframe (.imp): lines, plane arcs and arcs in tilted planes far from
  the origin, single and in chains;
- a plane wireframe whose chains hold arcs a little off a half or a full turn;
and sends them through OutWriter's script mode (DXF, IGES, CADL), `host
cadwrite` (DXF, IGES), FormatBridge `pd` and `pdd` (also to a drive-letter
output) and SheetSolver's wireframe save. The judges share no code with the
writers: ezdxf reads and audits every DXF, Open CASCADE's DRAW loads every
IGES, the IGES parameter section and the CADL text are read here. Each full
circle must come back as one CIRCLE (an IGES 100 whose ends meet), every
element must be there, and the geometry within the kernel tolerance (angles
within their float's rounding and the six decimals of degrees).

usage: writers_generated.py HOST OUTWRITER FORMATBRIDGE SHEETSOLVER WORKDIR [SEED ...]
       (WRITERS_SEEDS=N runs seeds 1..N instead of the list)
"""
import math
import os
import random
import shutil
import struct
import subprocess
import sys

from judges import audit, check, draw, failures, listed_types

HOST, OUTWRITER, FORMATBRIDGE, SHEETSOLVER, WORK = sys.argv[1:6]
SEEDS = [int(s) for s in sys.argv[6:]] or [1, 2, 3]
if os.environ.get("WRITERS_SEEDS"):
    SEEDS = list(range(1, int(os.environ["WRITERS_SEEDS"]) + 1))
KERNEL = 1e-4      # the kernel's coordinate tolerance
DEGREES = 3e-5     # a float's rounding at 360 degrees and the sixth decimal
TWO_PI = 2 * math.pi

shutil.rmtree(WORK, ignore_errors=True)
os.makedirs(WORK)


def f32(v):
    return struct.unpack("<f", struct.pack("<f", v))[0]


PI_F = f32(math.pi)

# ---------------------------------------------------------------- generation

PAYLOAD = {1: 4, 3: 12, 4: 16, 5: 20, 17: 0}


def record(kind, x, y, p=()):
    p = list(p) + [0.0] * (PAYLOAD[kind] // 4 - len(p))
    return struct.pack("<bhhhH", kind, 0, 0, 0, 0) + struct.pack("<ff", x, y) + struct.pack("<%df" % len(p), *p)


def make_part(rng, path):
    """A part file and what it draws: ('circle', c, r), ('arc', c, r, start, sweep),
    ('line', a, b), ('point', p), all in file units (floats as stored)."""
    recs, want = [], []
    far = rng.choice([10.0, 1e3, 1e5, 1e6])
    def place():
        return f32(rng.uniform(-far, far)), f32(rng.uniform(-far, far))
    for _ in range(rng.randint(1, 4)):
        x, y = place()
        r = f32(10 ** rng.uniform(-2, math.log10(50000)))
        recs.append(record(1, x, y, [r]))
        want.append(("circle", (x, y), r))
    for _ in range(rng.randint(0, 3)):
        x, y = place()
        r = f32(10 ** rng.uniform(-1, 4))
        s, w = f32(rng.uniform(0, TWO_PI)), f32(rng.choice([-1, 1]) * rng.uniform(0.2, 5.5))
        recs.append(record(5, x, y, [r, s, w]))
        want.append(("arc", (x, y), r, s, w))
    for _ in range(rng.randint(0, 3)):
        x, y = place()
        dx, dy = f32(rng.uniform(-500, 500)), f32(rng.uniform(-500, 500))
        recs.append(record(4, x, y, [dx, dy]))
        # The loader adds in 32-bit floats, as the part stores its numbers.
        want.append(("line", (x, y), (f32(x + dx), f32(y + dy))))
    if rng.random() < 0.5:
        x, y = place()
        w, h = f32(rng.uniform(1, 300)), f32(rng.uniform(1, 300))
        recs.append(record(3, x, y, [w, h, 0.0]))
        corners = [(x, y), (f32(x + w), y), (f32(x + w), f32(y + h)), (x, f32(y + h))]
        for i in range(4):
            want.append(("line", corners[i], corners[(i + 1) % 4]))
    if rng.random() < 0.5:
        x, y = place()
        recs.append(record(17, x, y))
        want.append(("point", (x, y)))
    head = struct.pack("<hff", 3, 100.0, 100.0) + b"\0" * 64 + struct.pack("<hhh", len(recs), 0, 0)
    with open(path, "wb") as f:
        f.write(head + b"".join(recs) + struct.pack("<H", 0))
    return want


def unit(v):
    n = math.sqrt(sum(c * c for c in v))
    return tuple(c / n for c in v)


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def rotate(v, n, a):
    """v turned by a about the unit axis n (Rodrigues)."""
    c, s = math.cos(a), math.sin(a)
    d = sum(v[i] * n[i] for i in range(3))
    k = cross(n, v)
    return tuple(v[i] * c + k[i] * s + n[i] * d * (1 - c) for i in range(3))


def make_wireframe(rng, path, tilted=True, near_turns=False):
    """A wireframe text and its elements: ('line', a, b) or ('arc', c, n, v, r, sweep)
    with v the start vector, n the unit axis (sweep counter-clockwise about it)."""
    lines, want = [], []
    def arc_record(kind, c, n, v, r, w):
        lines.append("%d %.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f" % (kind, *c, *n, *v, r, w))
    far = rng.choice([1.0, 100.0, 1e4]) if tilted else 10.0
    for _ in range(rng.randint(1, 3)):
        a = tuple(round(rng.uniform(-far, far), 6) for _ in range(3)) if tilted else \
            (round(rng.uniform(-far, far), 6), round(rng.uniform(-far, far), 6), 0.0)
        d = tuple(round(rng.uniform(-50, 50), 6) for _ in range(3)) if tilted else \
            (round(rng.uniform(-50, 50), 6), round(rng.uniform(-50, 50), 6), 0.0)
        lines.append("1 %.6f %.6f %.6f %.6f %.6f %.6f" % (*a, *d))
        want.append(("line", a, tuple(a[i] + d[i] for i in range(3))))
    for _ in range(rng.randint(1, 4)):
        c = tuple(round(rng.uniform(-far, far), 6) for _ in range(3)) if tilted else \
            (round(rng.uniform(-far, far), 6), round(rng.uniform(-far, far), 6), 0.0)
        if tilted and rng.random() < 0.7:
            n = unit((rng.uniform(-1, 1), rng.uniform(-1, 1), rng.uniform(-1, 1)))
        else:
            n = (0.0, 0.0, rng.choice([-1.0, 1.0]))
        n = tuple(round(x, 6) for x in n)
        n = unit(n)
        r = round(10 ** rng.uniform(-1, 3), 6)
        u = unit(cross(n, unit((rng.uniform(-1, 1), rng.uniform(-1, 1), rng.uniform(-1, 1)))))
        v = tuple(round(r * x, 6) for x in u)
        if near_turns:
            w = rng.choice([math.pi - 1e-4, math.pi + 3e-4, math.pi - 1e-3, TWO_PI - 5e-4, 2.0])
        else:
            w = rng.choice([rng.uniform(0.1, 6.0), TWO_PI])
        w = round(w, 6)
        # The record holds the numbers with six decimals: what the writers see.
        n6 = tuple(float("%.6f" % x) for x in n)
        r6 = float("%.6f" % math.sqrt(sum(x * x for x in v)))
        arc_record(2, c, n6, v, r6, w)
        want.append(("arc", c, unit(n6), v, r6, w))
    if near_turns:
        # A chain: line, half turn off by a little, line back.
        p0 = (0.0, 0.0, 0.0)
        p1 = (10.0, 0.0, 0.0)
        w = math.pi - 2e-4
        c = (10.0, 1.0, 0.0)
        v = (0.0, -1.0, 0.0)
        end = tuple(c[i] + rotate(v, (0, 0, 1), w)[i] for i in range(3))
        end = tuple(round(x, 6) for x in end)
        lines.append("3 %.6f %.6f %.6f %.6f %.6f %.6f" % (*p0, *(p1[i] - p0[i] for i in range(3))))
        arc_record(7, c, (0.0, 0.0, 1.0), v, 1.0, round(w, 6))
        lines.append("5 %.6f %.6f %.6f %.6f %.6f %.6f" % (*end, *(-end[i] for i in range(3))))
        want += [("line", p0, p1), ("arc", c, (0.0, 0.0, 1.0), v, 1.0, round(w, 6)), ("line", end, p0)]
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    return want


# ----------------------------------------------------------------- the judges

def dist(a, b):
    return math.sqrt(sum((a[i] - b[i]) ** 2 for i in range(min(len(a), len(b)))))


def near(a, b, tol=KERNEL):
    return dist(a, b) < tol + 1e-6 * (1 + max(abs(x) for x in list(a) + list(b)) * 1e-6)


def angle_close(a, b):
    d = (a - b) % 360.0
    return min(d, 360.0 - d) < DEGREES


def plane_arcs(want):
    """A part's elements, each as (kind, data) in 3-D: circles and arcs with
    their start and end angles in degrees about +z."""
    out = []
    for e in want:
        if e[0] == "circle":
            out.append(("circle", (e[1][0], e[1][1], 0.0), e[2]))
        elif e[0] == "arc":
            s, w = e[3], e[4]
            a, b = (s, s + w) if w > 0 else (s + w, s)
            out.append(("arc", (e[1][0], e[1][1], 0.0), e[2], math.degrees(a) % 360, math.degrees(b) % 360))
        elif e[0] == "line":
            out.append(("line", (e[1][0], e[1][1], 0.0), (e[2][0], e[2][1], 0.0)))
        else:
            out.append(("point", (e[1][0], e[1][1], 0.0)))
    return out


def tally(items):
    c = {}
    for i in items:
        c[i[0]] = c.get(i[0], 0) + 1
    return c


def ends(w):
    """The WCS start and end (counter-clockwise) of a plane arc of the part."""
    c, r, a, b = w[1], w[2], math.radians(w[3]), math.radians(w[4])
    return (c[0] + r * math.cos(a), c[1] + r * math.sin(a), 0.0), (c[0] + r * math.cos(b), c[1] + r * math.sin(b), 0.0)


def match(name, got, want):
    """Every wanted element has its own element in got, and nothing more."""
    check(tally(got) == tally(want), f"{name}: elements {tally(got)}, wanted {tally(want)}")
    left = list(got)
    for w in want:
        hit = None
        for g in left:
            if g[0] != w[0]:
                continue
            if w[0] == "circle" and near(g[1], w[1]) and abs(g[2] - w[2]) < KERNEL:
                hit = g
            elif w[0] == "arc" and near(g[1], w[1]) and abs(g[2] - w[2]) < KERNEL and \
                    ((angle_close(g[3], w[3]) and angle_close(g[4], w[4])) or
                     (len(g) > 7 and ((near(g[6], ends(w)[0]) and near(g[7], ends(w)[1])) or
                                      (near(g[6], ends(w)[1]) and near(g[7], ends(w)[0]))))):
                # Angles where the format writes angles; the end points where
                # it writes points (IGES, at the coordinate precision).
                hit = g
            elif w[0] == "line" and ((near(g[1], w[1]) and near(g[2], w[2])) or
                                     (near(g[1], w[2]) and near(g[2], w[1]))):
                hit = g
            elif w[0] == "point" and near(g[1], w[1]):
                hit = g
            if hit:
                break
        if check(hit is not None, f"{name}: no element for {w}"):
            left.remove(hit)


def dxf_elements(path, name):
    """ezdxf's reading: circles and arcs by WCS centre, radius and the WCS
    angles of their ends about the arc's own axis, taken as +z here only for
    arcs whose extrusion is +z or -z."""
    doc = audit(path, name=name)
    out = []
    for e in doc.modelspace():
        t = e.dxftype()
        if t == "CIRCLE" or t == "ARC":
            ocs = e.ocs()
            c = tuple(ocs.to_wcs(e.dxf.center))
            if t == "CIRCLE":
                out.append(("circle", c, e.dxf.radius))
                continue
            ends = list(e.vertices([e.dxf.start_angle, e.dxf.end_angle]))
            ang = [math.degrees(math.atan2(p[1] - c[1], p[0] - c[0])) % 360 for p in ends]
            if e.dxf.extrusion[2] < 0:
                ang = [ang[1], ang[0]]
            out.append(("arc", c, e.dxf.radius, ang[0], ang[1], tuple(e.dxf.extrusion),
                        tuple(ends[0]), tuple(ends[1])))
        elif t == "LINE":
            out.append(("line", tuple(e.dxf.start), tuple(e.dxf.end)))
        elif t == "POINT":
            out.append(("point", tuple(e.dxf.location)))
    return out


def iges_records(path):
    """The parameter records of an IGES file: (directory line, [values])."""
    text = open(path, newline="").read().replace("\r\n", "\n").split("\n")
    params, recs = {}, []
    for line in text:
        if len(line) >= 73 and line[72] == "P":
            d = int(line[64:72])
            params[d] = params.get(d, "") + line[:64]
    for d in sorted(params):
        body = params[d].strip().rstrip(";").split(";")[0]
        recs.append((d, body.split(",")))
    return recs


def iges_elements(path, name):
    """Lines, points and arcs of the parameter section, arcs in world
    coordinates through their MATRIX; a 100 whose ends meet is a circle."""
    recs = iges_records(path)
    dirs = {}
    lines = open(path, newline="").read().replace("\r\n", "\n").split("\n")
    dlines = [l for l in lines if len(l) >= 73 and l[72] == "D"]
    for i in range(0, len(dlines) - 1, 2):
        seq = int(dlines[i][73:80])
        dirs[seq] = {"type": int(dlines[i][0:8]), "param": int(dlines[i][8:16]), "matrix": int(dlines[i][48:56] or 0)}
    # Parameter lines name their directory entry (columns 65-72).
    mats, out = {}, []
    for seq, v in recs:
        if v[0] == "124":
            mats[seq] = [float(x) for x in v[1:13]]
    for seq, v in recs:
        if seq not in dirs:
            continue
        t = v[0]
        vals = [float(x) for x in v[1:] if x not in ("",)]
        if t == "110":
            out.append(("line", tuple(vals[0:3]), tuple(vals[3:6])))
        elif t == "116":
            out.append(("point", tuple(vals[0:3])))
        elif t == "100":
            m = mats.get(dirs[seq]["matrix"], [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0])
            zt, cx, cy, sx, sy, ex, ey = vals[0:7]
            def world(x, y):
                return tuple(m[4 * i] * x + m[4 * i + 1] * y + m[4 * i + 2] * zt + m[4 * i + 3] for i in range(3))
            c, s, e = world(cx, cy), world(sx, sy), world(ex, ey)
            r = math.hypot(sx - cx, sy - cy)
            if abs(sx - ex) < 1e-9 and abs(sy - ey) < 1e-9:
                out.append(("circle", c, r))
            else:
                # Counter-clockwise in the matrix's x-y plane: about its z axis.
                flip = m[10] < 0
                a0 = math.degrees(math.atan2(s[1] - c[1], s[0] - c[0])) % 360
                a1 = math.degrees(math.atan2(e[1] - c[1], e[0] - c[0])) % 360
                out.append(("arc", c, r, a1 if flip else a0, a0 if flip else a1, (m[2], m[6], m[10]), s, e))
    return out


def cadl_elements(path):
    """CADL's own text: VIEW v rotations, then LINE, POINT, ARC and CIRCLE."""
    views, out = {}, []
    for line in open(path, newline="").read().replace("\r\n", "\n").split("\n"):
        if not line.strip():
            continue
        word, _, rest = line.partition(" ")
        v = [x.strip() for x in rest.split(",")]
        if word == "VIEW":
            views[int(v[0])] = [float(x) for x in v[1:10]]
        elif word == "LINE":
            out.append(("line", tuple(map(float, v[0:3])), tuple(map(float, v[3:6]))))
        elif word == "POINT":
            out.append(("point", tuple(map(float, v[0:3]))))
        elif word in ("ARC", "CIRCLE"):
            local = list(map(float, v[0:3]))
            r = float(v[3])
            view = int(v[6 if word == "ARC" else 4])
            m = views.get(view, [1, 0, 0, 0, 1, 0, 0, 0, 1])
            def world(p):
                return tuple(sum(m[3 * i + k] * p[k] for k in range(3)) for i in range(3))
            c = world(local)
            if word == "CIRCLE":
                out.append(("circle", c, r))
            else:
                a0, a1 = math.radians(float(v[4])), math.radians(float(v[5]))
                s = world((local[0] + r * math.cos(a0), local[1] + r * math.sin(a0), local[2]))
                e = world((local[0] + r * math.cos(a1), local[1] + r * math.sin(a1), local[2]))
                flip = m[8] < 0
                d0 = math.degrees(math.atan2(s[1] - c[1], s[0] - c[0])) % 360
                d1 = math.degrees(math.atan2(e[1] - c[1], e[0] - c[0])) % 360
                out.append(("arc", c, r, d1 if flip else d0, d0 if flip else d1, (m[2], m[5], m[8]), s, e))
    return out


def occt_counts(paths):
    """Open CASCADE's type counts of each IGES file, in one DRAW run."""
    script = ""
    for i, p in enumerate(paths):
        script += f'puts "FILE {i}"\nigesread {p} r{i} *\nputs "TYPES [listtypes]"\n'
    out = draw(WORK, script, load="MODELING XSDRAW")
    result, cur = [dict() for _ in paths], None
    for line in out.splitlines():
        if line.startswith("FILE "):
            cur = result[int(line.split()[1])]
        elif cur is not None:
            listed_types(line, cur)
    return result


def space_arcs(want):
    """A wireframe's elements for the judges: arcs by centre and radius with
    their ends (the angles only for arcs about +-z), lines."""
    out = []
    for e in want:
        if e[0] == "line":
            out.append(e)
            continue
        _, c, n, v, r, w = e
        s = tuple(c[i] + v[i] for i in range(3))
        if w >= TWO_PI - 1.7453292519943296e-05:
            out.append(("circle", c, r))
            continue
        end = tuple(c[i] + rotate(v, n, w)[i] for i in range(3))
        out.append(("arc3", c, r, s, end))
    return out


def match_space(name, got, want):
    conv = []
    for g in got:
        if g[0] == "arc":
            conv.append(("arc3", g[1], g[2], g[6], g[7]))
        else:
            conv.append(g)
    check(tally(conv) == tally(want), f"{name}: elements {tally(conv)}, wanted {tally(want)}")
    left = list(conv)
    for w in want:
        hit = None
        for g in left:
            if g[0] != w[0]:
                continue
            if w[0] == "circle" and near(g[1], w[1]) and abs(g[2] - w[2]) < KERNEL:
                hit = g
            elif w[0] == "arc3" and near(g[1], w[1]) and abs(g[2] - w[2]) < KERNEL and \
                    ((near(g[3], w[3], 2e-4) and near(g[4], w[4], 2e-4)) or
                     (near(g[3], w[4], 2e-4) and near(g[4], w[3], 2e-4))):
                hit = g
            elif w[0] == "line" and ((near(g[1], w[1]) and near(g[2], w[2])) or
                                     (near(g[1], w[2]) and near(g[2], w[1]))):
                hit = g
            if hit:
                break
        if check(hit is not None, f"{name}: no element for {w}"):
            left.remove(hit)


# -------------------------------------------------------------------- the runs

def run(args, env, cwd=None):
    p = subprocess.run(args, capture_output=True, text=True, timeout=300, env=env, cwd=cwd)
    return p.returncode, p.stdout + p.stderr


for seed in SEEDS:
    rng = random.Random(seed)
    work = os.path.join(WORK, "s%d" % seed)
    root = os.path.join(work, "root")
    os.makedirs(os.path.join(root, "c", "OUT"))
    with open(os.path.join(root, "win.ini"), "w") as f:
        f.write("[Morvalen]\nUNITS=1\n")
    env = dict(os.environ, KORVEN_ROOT=root, KORVEN_UNATTENDED="1", QT_QPA_PLATFORM="offscreen")
    part = os.path.join(work, "p.prt")
    want = plane_arcs(make_part(rng, part))
    wire = os.path.join(work, "w.imp")
    wwant = space_arcs(make_wireframe(rng, wire))

    # OutWriter's script mode: the part and the wireframe, every format.
    script = os.path.join(work, "s.txt")
    outs = {k: os.path.join(work, "ow." + k) for k in ("dxf", "igs", "cdl")}
    wouts = {k: os.path.join(work, "wow." + k) for k in ("dxf", "igs", "cdl")}
    with open(script, "w") as f:
        f.write("load-part %s\n" % part + "".join("export %s\n" % p for p in outs.values()))
        f.write("load-file %s\n" % wire + "".join("export %s\n" % p for p in wouts.values()) + "quit\n")
    rc, out = run([OUTWRITER, "--script", script], env)
    check(rc == 0, f"seed {seed}: OutWriter: {out}")
    # CadWriter and FormatBridge (one output by a drive-letter path).
    cw = {k: os.path.join(work, "cw." + k) for k in ("dxf", "igs")}
    for p in cw.values():
        rc, out = run([HOST, "cadwrite", part, p], env)
        check(rc == 0, f"seed {seed}: cadwrite {p}: {out}")
    fb_pd = os.path.join(work, "fb_pd.dxf")
    rc, out = run([FORMATBRIDGE, part, fb_pd, "pd"], env, cwd=work)
    check(rc == 0 and "successful!" in out, f"seed {seed}: FormatBridge pd: {out}")
    rc, out = run([FORMATBRIDGE, part, "C:\\OUT\\fb_pdd.dxf", "pdd"], env, cwd=work)
    fb_pdd = os.path.join(root, "c", "OUT", "fb_pdd.dxf")
    check(rc == 0 and os.path.exists(fb_pdd), f"seed {seed}: FormatBridge pdd to C:\\OUT: {out}")
    check(not os.path.exists(os.path.join(work, "C:\\OUT\\fb_pdd.dxf")),
          f"seed {seed}: FormatBridge wrote the drive-letter name literally")

    for name, path in (("OutWriter DXF", outs["dxf"]), ("cadwrite DXF", cw["dxf"]), ("FormatBridge pd", fb_pd),
                       ("FormatBridge pdd", fb_pdd)):
        if check(os.path.exists(path), f"seed {seed}: {name}: no file"):
            match(f"seed {seed}: {name}", dxf_elements(path, name), want)
    for name, path in (("OutWriter IGES", outs["igs"]), ("cadwrite IGES", cw["igs"])):
        if check(os.path.exists(path), f"seed {seed}: {name}: no file"):
            match(f"seed {seed}: {name}", iges_elements(path, name), want)
    if check(os.path.exists(outs["cdl"]), f"seed {seed}: OutWriter CADL: no file"):
        match(f"seed {seed}: OutWriter CADL", cadl_elements(outs["cdl"]), want)
    # The wireframe: tilted arcs come back in place.
    if check(os.path.exists(wouts["dxf"]), f"seed {seed}: wireframe DXF: no file"):
        match_space(f"seed {seed}: wireframe DXF", dxf_elements(wouts["dxf"], "wireframe DXF"), wwant)
    if check(os.path.exists(wouts["igs"]), f"seed {seed}: wireframe IGES: no file"):
        match_space(f"seed {seed}: wireframe IGES", iges_elements(wouts["igs"], "wireframe IGES"), wwant)
    if check(os.path.exists(wouts["cdl"]), f"seed {seed}: wireframe CADL: no file"):
        match_space(f"seed {seed}: wireframe CADL", cadl_elements(wouts["cdl"]), wwant)
    # Open CASCADE loads every IGES: one circular arc (100) per circle or arc.
    igs = [outs["igs"], cw["igs"], wouts["igs"]]
    wanted = [tally(want).get("circle", 0) + tally(want).get("arc", 0)] * 2 + \
             [tally(wwant).get("circle", 0) + tally(wwant).get("arc3", 0)]
    for path, types, n in zip(igs, occt_counts([p for p in igs if os.path.exists(p)]), wanted):
        check(types.get(100, 0) == n, f"seed {seed}: Open CASCADE reads {types.get(100, 0)} arcs in {path}, wanted {n}")

    # SheetSolver's wireframe save, with a fine angle tolerance: every record back.
    plain = os.path.join(work, "plain.imp")
    pwant = make_wireframe(rng, plain, tilted=False, near_turns=True)
    run([HOST, "sheet-settings", "angleTolerance=0.000001"], env)
    saved = os.path.join(work, "plain.saved.imp")
    rc, out = run([SHEETSOLVER, plain, "--save", saved, "--quit"], env)
    if check(rc == 0 and os.path.exists(saved), f"seed {seed}: SheetSolver save: {out}"):
        back = []
        for line in open(saved).read().split("\n"):
            v = line.split()
            if not v:
                continue
            nums = list(map(float, v[1:]))
            if len(nums) == 6:
                back.append(("line", tuple(nums[0:3]), tuple(nums[i] + nums[i + 3] for i in range(3))))
            elif len(nums) == 11:
                back.append(("arc", tuple(nums[0:3]), unit(nums[3:6]), tuple(nums[6:9]), nums[9], nums[10]))
        match_space(f"seed {seed}: SheetSolver save", [("arc", b[1], b[4], None, None, None,
                                                         tuple(b[1][i] + b[3][i] for i in range(3)),
                                                         tuple(b[1][i] + rotate(b[3], b[2], b[5])[i]
                                                               for i in range(3)))
                                                        if b[0] == "arc" else b for b in back], space_arcs(pwant))

print("%d seed(s), %d failure(s)" % (len(SEEDS), len(failures)))
sys.exit(1 if failures else 0)
