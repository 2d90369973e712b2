#!/usr/bin/python3
"""The importer program on public drawings: DXF files of librecad-data made
of lines, arcs and circles are imported by script, saved as part.imp and
loaded back. The element counts must equal what ezdxf reads, before and
after the round trip (a full circle comes back as two half arcs), and the
2-D binary import file must equal the one `host import-drawing --binary`
writes from the same drawing.

usage: roundtrip_check.py IMPORT HOST WORKDIR
"""
import glob
import math
import os
import subprocess
import sys

import ezdxf

IMPORT, HOST, WORK = sys.argv[1], sys.argv[2], sys.argv[3]
os.makedirs(WORK, exist_ok=True)
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


def plain_counts(path):
    """LINE, ARC, CIRCLE counts of a model space made of those alone, else None."""
    try:
        doc = ezdxf.readfile(path)
    except Exception:
        return None
    lines = arcs = circles = 0
    for e in doc.modelspace():
        t = e.dxftype()
        if t == "LINE":
            if (e.dxf.end - e.dxf.start).magnitude < 1e-4:
                return None
            lines += 1
        elif t == "ARC":
            sweep = (e.dxf.end_angle - e.dxf.start_angle) % 360.0
            if e.dxf.radius < 1e-3 or sweep < 0.1 or sweep > 359.9:
                return None
            arcs += 1
        elif t == "CIRCLE":
            if e.dxf.radius < 1e-3:
                return None
            circles += 1
        else:
            return None
    if lines + arcs + circles == 0:
        return None
    return lines, arcs, circles


def info_blocks(out):
    blocks, cur = [], None
    for line in out.splitlines():
        k, _, v = line.partition(" ")
        if k == "records":
            cur = {}
            blocks.append(cur)
        if cur is not None:
            cur[k] = v
    return blocks


def run_script(root, lines):
    script = os.path.join(root, "run.script")
    with open(script, "w") as f:
        f.write("\n".join(lines) + "\nquit\n")
    env = dict(os.environ, KORVEN_ROOT=root, QT_QPA_PLATFORM="offscreen")
    return subprocess.run([IMPORT, "--script", script], capture_output=True, text=True, timeout=120, env=env)


files = sorted(glob.glob("/usr/share/librecad/library/**/*.dxf", recursive=True) +
               glob.glob("/usr/share/librecad/patterns/*.dxf"))
# Two drawings with circles and two without, the first in name order.
with_circles, without = [], []
for path in files:
    c = plain_counts(path)
    if c:
        (with_circles if c[2] else without).append((path, c))
    if len(with_circles) >= 2 and len(without) >= 2:
        break
chosen = with_circles[:2] + without[:2]
check(len(chosen) >= 3, "librecad-data has drawings of plain lines and arcs")

for n, (path, (lines, arcs, circles)) in enumerate(chosen):
    root = os.path.join(WORK, "d%d" % n)
    os.makedirs(root, exist_ok=True)
    with open(os.path.join(root, "win.ini"), "w") as f:
        f.write("[Morvalen]\nREMOVE_DUPLICATES=0\nTMP=%s/\n" % root)
    imp = os.path.join(root, "part.imp")
    p = run_script(root, ["import dxf %s 3d inch" % path, "info", "save", "load %s" % imp, "info"])
    check(p.returncode == 0, "%s: the script ran (%s)" % (path, p.stderr.strip()[-300:]))
    blocks = info_blocks(p.stdout)
    check(len(blocks) == 2, "%s: two info reports" % path)
    if len(blocks) != 2:
        continue
    first, back = blocks
    name = os.path.basename(path)
    check(int(first["lines"]) == lines, "%s: %s lines, ezdxf %d" % (name, first["lines"], lines))
    check(int(first["arcs"]) == arcs + circles, "%s: %s arcs, ezdxf %d" % (name, first["arcs"], arcs + circles))
    check(back["lines"] == first["lines"], "%s: lines after loading back %s" % (name, back["lines"]))
    check(int(back["arcs"]) == arcs + 2 * circles, "%s: arcs after loading back %s" % (name, back["arcs"]))
    # The 2-D binary import file: the same bytes' records as the host's.
    prt = os.path.join(root, "qxpart.prt")
    p = run_script(root, ["import dxf %s 2d inch" % path, "save %s" % prt])
    check(p.returncode == 0 and os.path.exists(prt), "%s: 2-D save (%s)" % (name, p.stderr.strip()[-300:]))
    ref = os.path.join(root, "host.prt")
    h = subprocess.run([HOST, "import-drawing", "--binary", ref, path], capture_output=True, text=True, timeout=120)
    check(h.returncode == 0, "%s: host import-drawing --binary" % name)
    if os.path.exists(prt) and os.path.exists(ref):
        a = subprocess.run([HOST, "prt-dump", prt], capture_output=True, text=True).stdout
        b = subprocess.run([HOST, "prt-dump", ref], capture_output=True, text=True).stdout
        check(a == b and a.startswith("file: import"), "%s: the binary import file equals the host's" % name)
    print("ok" if not failures else "..", name, lines, arcs, circles)

if failures:
    print("%d failure(s)" % len(failures))
    sys.exit(1)
print("all round trips agree")
