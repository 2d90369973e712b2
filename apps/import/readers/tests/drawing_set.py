"""A seeded set of drawings made with ezdxf for the content judge: for each
DXF version from R12 to R2018 one drawing per theme (plain elements,
polylines, curves, inserts, tiny and huge coordinates), every entity kind a
shop's drawings carry. The same seed gives the same drawings; a failing
drawing is named with its seed, and a drawing that once failed is kept as a
fixed test under tests/data."""
import math
import os
import random

VERSIONS = ("R12", "R2000", "R2004", "R2007", "R2010", "R2013", "R2018")
THEMES = ("plain", "polylines", "curves", "inserts", "small", "large")


def _plain(msp, rnd, at, scale, new):
    ox, oy = at
    for _ in range(12):
        x, y = ox + rnd.uniform(0, 100) * scale, oy + rnd.uniform(0, 100) * scale
        msp.add_line((x, y), (x + rnd.uniform(-40, 40) * scale, y + rnd.uniform(-40, 40) * scale))
    for _ in range(6):
        c = (ox + rnd.uniform(0, 100) * scale, oy + rnd.uniform(0, 100) * scale)
        msp.add_arc(c, rnd.uniform(1, 20) * scale, rnd.uniform(0, 360), rnd.uniform(0, 360))
        msp.add_circle((c[0] + 30 * scale, c[1]), rnd.uniform(1, 10) * scale)
    for _ in range(4):
        msp.add_point((ox + rnd.uniform(0, 100) * scale, oy + rnd.uniform(0, 100) * scale))
    msp.add_text("NOTE", dxfattribs={"height": 2.5 * scale, "insert": (ox, oy - 5 * scale)})
    if new:
        msp.add_mtext("two\\Plines", dxfattribs={"char_height": 2 * scale, "insert": (ox, oy - 10 * scale)})
    # An arc seen from below: its extrusion is (0, 0, -1).
    msp.add_arc((ox + 50 * scale, oy + 120 * scale), 8 * scale, 10, 200, dxfattribs={"extrusion": (0, 0, -1)})
    msp.add_circle((ox + 70 * scale, oy + 120 * scale), 5 * scale, dxfattribs={"extrusion": (0, 0, -1)})


def _polylines(msp, rnd, new):
    for k in range(4):
        pts = [(k * 60 + rnd.uniform(0, 10), rnd.uniform(0, 10), 0, 0, rnd.choice((0, 0.5, -0.4, 1.0)))
               for _ in range(5)]
        if new:
            msp.add_lwpolyline(pts, format="xyseb", close=bool(k % 2))
        p = msp.add_polyline2d([(x, y + 40) for x, y, _, _, _ in pts], close=bool(k % 2))
        for v, (_, _, _, _, b) in zip(p.vertices, pts):
            v.dxf.bulge = b
        msp.add_polyline3d([(x, y + 80, 0) for x, y, _, _, _ in pts], close=not k % 2)


def _curves(msp, rnd):
    for k in range(3):
        c = (k * 80.0, 0.0)
        msp.add_ellipse(c, major_axis=(30, 10 * k), ratio=0.4 + 0.2 * k)
        msp.add_ellipse((c[0], 60), major_axis=(0, 20), ratio=0.5, start_param=0.3, end_param=2.9)
        ctrl = [(c[0] + 10 * i, 120 + rnd.uniform(-15, 15)) for i in range(6)]
        msp.add_open_spline(ctrl, degree=3)
        fit = [(c[0] + 12 * i, 180 + rnd.uniform(-15, 15)) for i in range(5)]
        msp.add_spline(fit)


def _inserts(doc, msp, rnd, new):
    inner = doc.blocks.new("INNER")
    inner.add_circle((0, 0), 1)
    inner.add_line((-1, 0), (1, 0))
    outer = doc.blocks.new("OUTER")
    outer.add_line((0, 0), (10, 0))
    outer.add_arc((0, 0), 4, 0, 90)
    outer.add_blockref("INNER", (5, 5), dxfattribs={"xscale": 2, "yscale": 1})
    outer.add_point((3, 3))
    msp.add_blockref("OUTER", (0, 0))
    msp.add_blockref("OUTER", (50, 0), dxfattribs={"xscale": 1.5, "yscale": 1.5, "rotation": 30})
    msp.add_blockref("OUTER", (100, 0), dxfattribs={"xscale": 3, "yscale": 0.5, "rotation": 10})
    msp.add_blockref("INNER", (150, 0), dxfattribs={"xscale": 20, "yscale": 10})
    cells = msp.add_blockref("OUTER", (0, 50), dxfattribs={"rotation": 15})
    cells.grid(size=(2, 3), spacing=(25, 30))
    msp.add_blockref("OUTER", (200, 50), dxfattribs={"xscale": -1})  # mirrored
    msp.add_blockref("OUTER", (250, 50), dxfattribs={"extrusion": (0, 0, -1)})
    msp.add_blockref("INNER", (300, 50), dxfattribs={"xscale": 4, "yscale": 4, "rotation": rnd.uniform(0, 90)})


def make(folder, seed=88):
    """Writes the set into folder; gives the paths, sorted."""
    os.makedirs(folder, exist_ok=True)
    import ezdxf
    paths = []
    for n, version in enumerate(VERSIONS):
        new = version != "R12"
        for theme in THEMES:
            if theme == "curves" and not new:
                continue  # R12 has no ellipse or spline entity
            rnd = random.Random(seed * 1000 + n * 10 + THEMES.index(theme))
            doc = ezdxf.new(version)
            msp = doc.modelspace()
            if theme == "plain":
                _plain(msp, rnd, (0, 0), 1.0, new)
            elif theme == "polylines":
                _polylines(msp, rnd, new)
            elif theme == "curves":
                _curves(msp, rnd)
            elif theme == "inserts":
                _inserts(doc, msp, rnd, new)
            elif theme == "small":
                _plain(msp, rnd, (0.001, 0.002), 1e-3, new)  # elements of a few thousandths
            else:
                _plain(msp, rnd, (4.0e6, -2.5e6), 1.0, new)  # far from the origin
                _plain(msp, rnd, (0, 0), 1000.0, new)        # and spread over a hundred thousand
            path = os.path.join(folder, f"gen{seed}_{theme}_{version}.dxf")
            doc.saveas(path)
            paths.append(path)
    return sorted(paths)


if __name__ == "__main__":
    import sys
    print("\n".join(make(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 88)))
