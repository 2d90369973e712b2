"""Shared judging helpers of the DXF road checks: part files read back,
their elements and ezdxf's exploded geometry sampled as segments and
points."""
import math
import struct

from ezdxf import path as ezpath
from judges import exploded

CHORD = 0.05      # the readers' chord tolerance
EXACT = 2e-3      # float precision of the part file plus ezdxf's flattening
SKIP = {"TEXT", "MTEXT", "HATCH", "ATTDEF", "ATTRIB", "IMAGE", "VIEWPORT", "DIMENSION", "MLINE", "LEADER",
        "MULTILEADER", "WIPEOUT", "OLE2FRAME", "TOLERANCE", "RAY", "XLINE", "REGION", "3DSOLID", "BODY",
        "SURFACE", "MESH", "ACAD_TABLE", "UNDERLAY", "PDFUNDERLAY", "DWFUNDERLAY", "DGNUNDERLAY"}


def read_part(path):
    b = open(path, "rb").read()
    (version,) = struct.unpack_from("<H", b, 0)
    width, height = struct.unpack_from("<ff", b, 2)
    (n,) = struct.unpack_from("<I", b, 97)
    recs = []
    for i in range(n):
        at = 101 + 93 * i
        kind = b[at]
        (flags,) = struct.unpack_from("<I", b, at + 5)
        x, y = struct.unpack_from("<ff", b, at + 9)
        p = struct.unpack_from("<9f", b, at + 21)
        recs.append((kind, flags, x, y, p))
    return version, width, height, recs


def part_samples(recs):
    """Segments and (x, y, tol) samples of the part file's elements."""
    segs, samples = [], []
    for kind, _, x, y, p in recs:
        if kind == 4:
            a, b = (x, y), (x + p[0], y + p[1])
            segs.append((a, b))
            samples += [(a[0], a[1], EXACT), (b[0], b[1], EXACT),
                        ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, CHORD + EXACT)]
        elif kind in (5, 1):
            r, a0, sw = (p[0], p[1], p[2]) if kind == 5 else (p[0], 0.0, 2 * math.pi)
            n = max(8, int(abs(sw) * r / 0.02) + 1)
            pts = [(x + r * math.cos(a0 + sw * i / n), y + r * math.sin(a0 + sw * i / n)) for i in range(n + 1)]
            segs += list(zip(pts, pts[1:]))
            samples += [(px, py, EXACT) for px, py in pts]
        elif kind == 25:
            a1, a2, ang = p[0], p[1], p[2]
            c, s = math.cos(ang), math.sin(ang)
            pts = []
            for i in range(721):
                t = 2 * math.pi * i / 720
                u, w = a1 / 2 * math.cos(t), a2 / 2 * math.sin(t)
                pts.append((x + c * u - s * w, y + s * u + c * w))
            segs += list(zip(pts, pts[1:]))
            samples += [(px, py, EXACT) for px, py in pts]
        elif kind == 3:
            w, h, ang = p[0], p[1], p[2]
            c, s = math.cos(ang), math.sin(ang)
            corners = [(x, y), (x + c * w, y + s * w), (x + c * w - s * h, y + s * w + c * h), (x - s * h, y + c * h)]
            for a, b in zip(corners, corners[1:] + corners[:1]):
                segs.append((a, b))
                samples += [(a[0], a[1], EXACT), ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, EXACT)]
        elif kind == 17:
            segs.append(((x, y), (x, y)))
            samples.append((x, y, EXACT))
    return segs, samples


def ezdxf_samples(entities):
    segs, samples = [], []
    for e in exploded(entities):
        t = e.dxftype()
        if t in SKIP:
            continue
        if t == "POLYLINE" and (e.is_polygon_mesh or e.is_poly_face_mesh):
            # A mesh is its faces' edges.
            for face in e.virtual_entities():
                vs = [(v.x, v.y) for v in face.wcs_vertices()]
                for a, b in zip(vs, vs[1:] + vs[:1]):
                    segs.append((a, b))
                    samples += [(a[0], a[1], EXACT), ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, EXACT)]
            continue
        if t == "POINT":
            p = e.dxf.location
            segs.append(((p.x, p.y), (p.x, p.y)))
            samples.append((p.x, p.y, EXACT))
            continue
        try:
            if t in ("CIRCLE", "ARC", "ELLIPSE", "SPLINE"):
                pts = [(v.x, v.y) for v in e.flattening(0.0002)]
            else:
                pts = [(v.x, v.y) for v in ezpath.make_path(e).flattening(0.0002)]
        except Exception:  # an entity ezdxf itself cannot draw
            continue
        n = e.dxf.extrusion if e.dxf.hasattr("extrusion") else None
        slanted = n is not None and (abs(n.x) > 1e-9 or abs(n.y) > 1e-9)
        tol = CHORD + EXACT if t in ("SPLINE", "ELLIPSE") or slanted else EXACT
        segs += list(zip(pts, pts[1:]))
        samples += [(x, y, tol) for x, y in pts]
    return segs, samples


def moved(segs, samples):
    xs = [x for s in segs for x in (s[0][0], s[1][0])]
    ys = [y for s in segs for y in (s[0][1], s[1][1])]
    mx, my = (min(xs), min(ys)) if xs else (0.0, 0.0)
    return ([((a[0] - mx, a[1] - my), (b[0] - mx, b[1] - my)) for a, b in segs],
            [(x - mx, y - my, t) for x, y, t in samples])
