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

import ezdxf

HOST, OUTWRITER, WORK = sys.argv[1:4]
shutil.rmtree(WORK, ignore_errors=True)
os.makedirs(WORK)
env = dict(os.environ, KORVEN_ROOT=WORK, QT_QPA_PLATFORM="offscreen")
failures = []

imp = os.path.join(WORK, "square.imp")
with open(imp, "w") as f:
    for (x, y, dx, dy) in [(0, 0, 10, 0), (10, 0, 0, 10), (10, 10, -10, 0), (0, 10, 0, -10)]:
        f.write("1 %.6f %.6f 0.000000 %.6f %.6f 0.000000\n" % (x, y, dx, dy))


def record(kind, tx, ty, texts=0, height=0.25):
    return struct.pack("<iiiifffff", kind, 0, texts, 0, 0.05, height, tx, ty, 0.0) + b"\0"


dims = [
    (record(1, 0, 2), [(0, 10), (10, 10)]),     # horizontal above the square
    (record(2, 2, 0), [(10, 0), (10, 10)]),     # vertical right of it
    (record(3, -1, 1), [(0, 0), (10, 10)]),     # aligned along the diagonal
    (record(1, 15, -2), [(0, 0), (10, 0)]),     # text outside the span
]
section = struct.pack("<i", len(dims))
for rec, points in dims:
    section += rec + b"".join(struct.pack("<ff", x, y) for x, y in points)
dimfile = os.path.join(WORK, "square.dims")
with open(dimfile, "wb") as f:
    f.write(section)
expected_texts = {"10.0000", "14.1421"}


def judge(path):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    if auditor.has_errors:
        failures.append("%s: %d audit errors: %s" % (path, len(auditor.errors), auditor.errors[:3]))
    names = [b.name for b in doc.blocks if b.name.startswith("*D")]
    if sorted(names) != ["*D%d" % i for i in range(len(dims))]:
        failures.append("%s: blocks %s" % (path, names))
    found = [e for e in doc.modelspace() if e.dxftype() == "DIMENSION"]
    if len(found) != len(dims):
        failures.append("%s: %d DIMENSION entities" % (path, len(found)))
    for e in found:
        if e.dxf.geometry not in names:
            failures.append("%s: DIMENSION names %s" % (path, e.dxf.geometry))
    texts = set()
    for name in names:
        texts |= {t.dxf.text for t in doc.blocks[name] if t.dxftype() == "TEXT"}
    if not expected_texts <= texts:
        failures.append("%s: texts %s" % (path, sorted(texts)))
    lines = [e for e in doc.modelspace() if e.dxftype() == "LINE"]
    if len(lines) != 4:
        failures.append("%s: %d lines of the square" % (path, len(lines)))


out = os.path.join(WORK, "host.dxf")
r = subprocess.run([HOST, "export-drawing", imp, out, "--dimensions", dimfile], env=env, capture_output=True, text=True)
if r.returncode != 0:
    failures.append("host: %s" % r.stderr)
else:
    judge(out)

script = os.path.join(WORK, "run.txt")
shot = os.path.join(WORK, "dims.png")
with open(script, "w") as f:
    f.write("load-file %s\ndimensions %s\nview top\nzoom-all\nexport %s\nscreenshot %s\n"
            % (imp, dimfile, os.path.join(WORK, "app.dxf"), shot))
r = subprocess.run([OUTWRITER, "--script", script], env=env, capture_output=True, text=True)
if r.returncode != 0:
    failures.append("OutWriter: %s" % r.stderr)
else:
    judge(os.path.join(WORK, "app.dxf"))
    with open(out, "rb") as a, open(os.path.join(WORK, "app.dxf"), "rb") as b:
        if a.read() != b.read():
            failures.append("OutWriter's DXF differs from the host's")

# A broken section is refused and nothing is written.
with open(dimfile, "wb") as f:
    f.write(section[:-3])
r = subprocess.run([HOST, "export-drawing", imp, os.path.join(WORK, "cut.dxf"), "--dimensions", dimfile], env=env,
                   capture_output=True, text=True)
if r.returncode == 0 or os.path.exists(os.path.join(WORK, "cut.dxf")):
    failures.append("a cut dimension section was taken")

for f in failures:
    print("FAIL:", f)
print("%d failures" % len(failures))
sys.exit(1 if failures else 0)
