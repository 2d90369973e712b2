#!/usr/bin/python3
"""DXF files with dimensions judged by ezdxf: a wireframe and a dimension
section (written here) are exported by `host export-drawing --dimensions`
and by a scripted OutWriter run; ezdxf must read and audit each with zero
errors and find every *Dn block and its DIMENSION entity, and the text of
every linear dimension.

usage: dimension_dxf_check.py HOST OUTWRITER WORKDIR
"""
import os
import shutil
import struct
import subprocess
import sys

from judges import audit, check, failures

HOST, OUTWRITER, WORK = sys.argv[1:4]
shutil.rmtree(WORK, ignore_errors=True)
os.makedirs(WORK)
env = dict(os.environ, KORVEN_ROOT=WORK, QT_QPA_PLATFORM="offscreen")

imp = os.path.join(WORK, "square.imp")
with open(imp, "w") as f:
    for (x, y, dx, dy) in [(0, 0, 10, 0), (10, 0, 0, 10), (10, 10, -10, 0), (0, 10, 0, -10)]:
        f.write("1 %.6f %.6f 0.000000 %.6f %.6f 0.000000\n" % (x, y, dx, dy))


def record(kind, tx, ty, texts=0, height=0.25):
    return struct.pack("<iiiifffff", kind, 0, texts, 0, 0.05, height, tx, ty, 0.0) + b"\0"


def text_record(piece):
    return struct.pack("<i", 8) + piece.encode().ljust(27, b"\0") + b"\0" * 6


dims = [
    (record(1, 0, 2), [(0, 10), (10, 10)], []),     # horizontal above the square
    (record(2, 2, 0), [(10, 0), (10, 10)], []),     # vertical right of it
    (record(3, -1, 1), [(0, 0), (10, 10)], []),     # aligned along the diagonal
    (record(1, 15, -2), [(0, 0), (10, 0)], []),     # text outside the span
    (record(7, 3, 3, texts=1), [(10, 10)], ["HOLE & SLOT"]),  # a leader note
    (record(10, 12, 12), [(0, 0)], []),             # the datum origin
    (record(11, 4, 5), [(10, 0)], []),              # an ordinate in x
]
radius = struct.pack("<iiiifffff", 13, 0, 0, 0, 0.05, 0.25, 3, 4, 2.0) + b"\0" + struct.pack("<fff", 2.0, 5, 5)
count = len(dims) + 1 + sum(len(t) for _, _, t in dims)
section = struct.pack("<i", count)
for rec, points, texts in dims:
    section += rec + b"".join(struct.pack("<ff", x, y) for x, y in points)
    section += b"".join(text_record(t) for t in texts)
section += radius
dims.append((radius, [], []))
dimfile = os.path.join(WORK, "square.dims")
with open(dimfile, "wb") as f:
    f.write(section)
expected_texts = {"10.0000", "14.1421", "HOLE  & SLOT", " 2.000 RAD", " Datum X ", "10.000"}


def judge(path):
    doc = audit(path)
    names = [b.name for b in doc.blocks if b.name.startswith("*D")]
    check(sorted(names) == ["*D%d" % i for i in range(len(dims))], "%s: blocks %s" % (path, names))
    found = [e for e in doc.modelspace() if e.dxftype() == "DIMENSION"]
    check(len(found) == len(dims), "%s: %d DIMENSION entities" % (path, len(found)))
    for e in found:
        check(e.dxf.geometry in names, "%s: DIMENSION names %s" % (path, e.dxf.geometry))
    texts = set()
    for name in names:
        texts |= {t.dxf.text for t in doc.blocks[name] if t.dxftype() == "TEXT"}
    check(expected_texts <= texts, "%s: texts %s" % (path, sorted(texts)))
    lines = [e for e in doc.modelspace() if e.dxftype() == "LINE"]
    check(len(lines) == 4, "%s: %d lines of the square" % (path, len(lines)))


out = os.path.join(WORK, "host.dxf")
r = subprocess.run([HOST, "export-drawing", imp, out, "--dimensions", dimfile], env=env, capture_output=True, text=True)
if check(r.returncode == 0, "host: %s" % r.stderr):
    judge(out)

script = os.path.join(WORK, "run.txt")
shot = os.path.join(WORK, "dims.png")
with open(script, "w") as f:
    f.write("load-file %s\ndimensions %s\nview top\nzoom-all\nexport %s\nscreenshot %s\n"
            % (imp, dimfile, os.path.join(WORK, "app.dxf"), shot))
r = subprocess.run([OUTWRITER, "--script", script], env=env, capture_output=True, text=True)
if check(r.returncode == 0, "OutWriter: %s" % r.stderr):
    judge(os.path.join(WORK, "app.dxf"))
    with open(out, "rb") as a, open(os.path.join(WORK, "app.dxf"), "rb") as b:
        check(a.read() == b.read(), "OutWriter's DXF differs from the host's")

# A broken section is refused and nothing is written.
with open(dimfile, "wb") as f:
    f.write(section[:-3])
r = subprocess.run([HOST, "export-drawing", imp, os.path.join(WORK, "cut.dxf"), "--dimensions", dimfile], env=env,
                   capture_output=True, text=True)
check(r.returncode != 0 and not os.path.exists(os.path.join(WORK, "cut.dxf")), "a cut dimension section was taken")

print("%d failures" % len(failures))
sys.exit(1 if failures else 0)
