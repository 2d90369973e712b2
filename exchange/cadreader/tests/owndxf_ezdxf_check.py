#!/usr/bin/python3
"""The own DXF reader of libCadReader.so judged by ezdxf and by the
drawing-library road.

1. Drawings written by ezdxf (nested, arrayed, rotated, mirrored and
   unequally scaled inserts, blocks defined after their users, bulged and
   closed polylines, rectangles, meshes, solids, splines, ellipses, arcs
   seen from below, paper space, texts) go through `host cadread --own`;
   the part file's geometry must cover ezdxf's own exploded geometry and
   lie on it (sampled both ways, both moved to their lower-left corner).
2. The same drawings through `host cadread` (the drawing-library road) give
   the same geometry, sampled both ways; the roads differ only in how they
   record it (a circle inside a block is a full arc, a closed four-vertex
   rectangle one rectangle record).
3. Every DXF of librecad-data goes through the own reader in one process
   (`cadreader_probe --own`): each is converted, none hangs, and its part
   has the extents of the drawing-library road's part.

usage: owndxf_ezdxf_check.py HOST PROBE WORKDIR [drawings | librecad K/N]
With "drawings" only 1 and 2 run; with "librecad K/N" only 3, on the K-th
of N shares of the drawings (CTest runs the shares side by side).
"""
import os
import subprocess
import sys

import ezdxf

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dxfjudge import CHORD, EXACT, ezdxf_samples, moved, part_samples, read_part  # noqa: E402
from judges import Grid, check, failures, librecad_drawings, share  # noqa: E402

HOST, PROBE, WORK = sys.argv[1], sys.argv[2], sys.argv[3]
WHAT = sys.argv[4] if len(sys.argv) > 4 else ""
SHARE = sys.argv[5] if WHAT == "librecad" and len(sys.argv) > 5 else ""
PARTS = os.path.join(WORK, "c", "MORVALEN", "PARTS")
os.makedirs(os.path.join(WORK, "c", "tmp"), exist_ok=True)
os.makedirs(PARTS, exist_ok=True)
ENV = dict(os.environ, KORVEN_ROOT=WORK)


def run(args):
    return subprocess.run([HOST, "cadread"] + args, capture_output=True, text=True, env=ENV, timeout=300)


def both_ways(name, a, b, what, loose=False):
    (sa, pa), (sb, pb) = a, b
    if loose:
        # Two chorded parts: a chord end of one lies within the chord
        # tolerance of the other's chord.
        pa = [(x, y, max(t, CHORD + EXACT)) for x, y, t in pa]
        pb = [(x, y, max(t, CHORD + EXACT)) for x, y, t in pb]
    ga, gb = Grid(sa), Grid(sb)
    missing = [s for s in pb if not ga.near(s[:2], s[2])]
    stray = [s for s in pa if not gb.near(s[:2], s[2])]
    check(not missing, f"{name}: {len(missing)} {what} points not in the own part, first {missing[:1]}")
    check(not stray, f"{name}: {len(stray)} own points off the {what}, first {stray[:1]}")


def judge(name, doc):
    src = os.path.join(WORK, name + ".dxf")
    doc.saveas(src)
    p = run(["--own", src])
    check(p.returncode == 0 and "part: " in p.stdout, f"{name}: cadread --own failed: {p.stderr.strip()}")
    if p.returncode != 0:
        return
    part = p.stdout.split("part: ", 1)[1].splitlines()[0]
    if part[:3].lower() == "c:\\":
        part = os.path.join(WORK, "c", *part[3:].split("\\"))
    check(os.path.normpath(part) == os.path.join(PARTS, name + ".prt"), f"{name}: part written to {part}")
    version, _, _, recs = read_part(part)
    check(version == 80, f"{name}: version {version}")
    own = part_samples(recs)
    both_ways(name, own, moved(*ezdxf_samples(doc.modelspace())), "ezdxf")
    p = run([src, "c:\\tmp\\" + name + ".prt"])
    check(p.returncode == 0, f"{name}: cadread failed: {p.stderr.strip()}")
    if p.returncode == 0:
        _, _, _, dp = read_part(os.path.join(WORK, "c", "tmp", name + ".prt"))
        both_ways(name, own, part_samples(dp), "drawing-library road", loose=True)
    return recs


# ---- 1 and 2. drawings -------------------------------------------------------

def written_drawings():
    doc = ezdxf.new("R2010")
    inner = doc.blocks.new("INNER", base_point=(1, 0))
    inner.add_line((1, 0), (3, 1))
    inner.add_arc((2, 2), 1, 30, 200)
    inner.add_lwpolyline([(0, 0, 0, 0, 0.5), (4, 0, 0, 0, -1), (4, 3), (0, 3)], format="xyseb", close=True)
    outer = doc.blocks.new("OUTER")
    outer.add_blockref("INNER", (5, 5), dxfattribs={"rotation": 30, "xscale": 2, "yscale": 2, "zscale": 2})
    outer.add_circle((0, 0), 0.5)
    msp = doc.modelspace()
    msp.add_blockref("OUTER", (100, 0), dxfattribs={"rotation": 15})
    msp.add_arc((10, 10), 5, 10, 100, dxfattribs={"extrusion": (0, 0, -1)})
    msp.add_circle((-10, -10), 3, dxfattribs={"extrusion": (0, 0, -1)})
    msp.add_open_spline([(150, 0), (160, 20), (180, -10), (190, 5), (210, 0)], degree=3)
    msp.add_ellipse((250, 0), major_axis=(20, 10), ratio=0.4)
    msp.add_ellipse((300, 40), major_axis=(0, 15), ratio=0.5, start_param=0.3, end_param=4.0)
    msp.add_text("ignored", dxfattribs={"insert": (0, -50)})
    doc.layout("Layout1").add_line((0, 0), (999, 999))
    judge("shapes", doc)

    doc = ezdxf.new("R2010")
    late = doc.blocks.new("USER")
    late.add_blockref("LATER", (2, 3))
    later = doc.blocks.new("LATER", base_point=(1, 1))
    later.add_line((1, 1), (6, 2))
    later.add_arc((3, 3), 2, 0, 270)
    later.add_lwpolyline([(0, 0), (4, 0), (4, 4), (0, 4)], close=True)
    msp = doc.modelspace()
    msp.add_blockref("USER", (0, 0)).grid(size=(2, 3), spacing=(10, 12))
    msp.add_blockref("LATER", (60, 0), dxfattribs={"extrusion": (0, 0, -1), "rotation": 20})
    msp.add_blockref("LATER", (80, 0), dxfattribs={"xscale": 2, "yscale": 0.5})
    msp.add_lwpolyline([(100, 0), (110, 0), (110, 8), (100, 8)], close=True)
    msp.add_lwpolyline([(120, 0, 0, 0, 1), (130, 0, 0, 0, 0), (130, 10, 0, 0, -0.4), (120, 10)], format="xyseb", close=True)
    msp.add_solid([(140, 0), (150, 0), (140, 5), (150, 5)])
    msp.add_3dface([(160, 0, 0), (170, 0, 0), (170, 5, 0), (160, 5, 0)])
    mesh = msp.add_polymesh((2, 3))
    for m in range(2):
        for n in range(3):
            mesh.set_mesh_vertex((m, n), (180 + 10 * n, 10 * m + n * n, 0))
    msp.add_polyline2d([(200, 0), (210, 5), (220, 0)], dxfattribs={"closed": True})
    judge("blocks", doc)


# ---- 3. librecad-data ---------------------------------------------------------

def librecad():
    everything = librecad_drawings()
    check(len(everything) > 100, f"librecad-data gives {len(everything)} drawings")
    drawings = share(everything, SHARE)
    listfile = os.path.join(WORK, "librecad.txt")
    with open(listfile, "w") as f:
        f.write("\n".join(drawings) + "\n")
    results = {}
    for mode in ("own", "dp"):
        outdir = os.path.join(WORK, "librecad-" + mode)
        os.makedirs(outdir, exist_ok=True)
        args = [PROBE] + (["--own"] if mode == "own" else []) + [listfile, outdir]
        p = subprocess.run(args, capture_output=True, text=True, env=ENV, timeout=1500)
        check(p.returncode == 0, f"probe {mode} failed: {p.stderr[-400:]}")
        lines = p.stdout.splitlines()
        check(len(lines) == len(drawings), f"probe {mode} reported {len(lines)} of {len(drawings)} drawings")
        results[mode] = {int(w[1].rstrip(":")): w for w in (line.split() for line in lines)}
    converted = 0
    for n, own in results["own"].items():
        dp = results["dp"].get(n)
        if own[0] != "ok" or dp is None or dp[0] != "ok":
            continue
        converted += 1
        ow, oh, dw, dh = float(own[3]), float(own[4]), float(dp[3]), float(dp[4])
        tol = 2 * CHORD + 1e-4 * max(1.0, dw, dh)
        check(abs(ow - dw) <= tol and abs(oh - dh) <= tol,
              f"{drawings[n - 1]}: own extents {ow} x {oh}, the drawing-library road gives {dw} x {dh}")
    refused = [drawings[n - 1] for n, w in results["own"].items() if w[0] != "ok"]
    for name in refused:
        print("refused by the own reader:", name)

    check(converted >= len(drawings) * 9 // 10, f"only {converted} of {len(drawings)} converted by both roads")
    check(not refused, f"{len(refused)} drawings refused by the own reader")
    print(f"{len(drawings)} of {len(everything)} librecad drawings, {converted} compared, "
          f"{len(refused)} refused by the own reader; {len(failures)} failures")


if WHAT in ("", "drawings"):
    written_drawings()
if WHAT in ("", "librecad"):
    librecad()
sys.exit(1 if failures else 0)
