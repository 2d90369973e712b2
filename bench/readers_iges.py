#!/usr/bin/env python3
"""IGES readers of the suite per MB, against ezdxf's DXF rate and Open CASCADE.

    python3 bench/readers_iges.py [BUILD_DIR] [--reps N] [--size-mb M]

ezdxf reads no IGES, so the yardstick is its rate on DXF: the seconds per MB
its readfile takes on the ten largest drawings of librecad-data, measured in
this run. Each IGES reader of the suite that BUILD_DIR (build-release by
default) holds reads the IGES drawings below; its seconds per MB divided by
ezdxf's is the ratio printed (below 0.1: ten times faster than ezdxf).
Open CASCADE's igesread (DRAW, when installed) reads the same files, timed
inside DRAW, as a second yardstick.

The readers: host import-drawing, host cadread, the importer program headless
(import --script) and CadReader's own IGES reader called directly
(cadreader_iges_probe --read). FormatBridge reads no IGES.

The drawings: the two IGES files of occt-misc (surfaces only: the suite's
readers read them through and refuse them, marked !) and a generated drawing
of M MB (20 by default) of lines and arcs; before them each reader's start-up
(a whole run on a drawing of one line). Times are the best
of N runs (at least 3 below 5 MB), whole processes for the suite, the read
alone for ezdxf and Open CASCADE; the peak resident memory of each process
follows (it cannot read below this interpreter's own, about 15 MB).
A benchmark, never a test: nothing here fails on a slow machine.
"""
import math
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "tools", "testing"))

from readers_vs_ezdxf import bench_setup, ezdxf_time, largest_librecad_drawings, run  # noqa: E402


def _lines(text, width, letter):
    """Fixed 80-column records of one section, cut after a delimiter so that
    no number or string is split."""
    rows, row = [], ""
    for token in re.findall(r"[^,;]*[,;]", text):
        if row and len(row) + len(token) > width:
            rows.append(row)
            row = ""
        row += token
    if row:
        rows.append(row)
    return rows


def generate(path, megabytes):
    """An IGES drawing of lines (110) and circular arcs (100) of about the size
    asked; one line at least."""
    rnd = random.Random(77)
    target = megabytes * 1024 * 1024
    start = ["Generated drawing of lines and arcs for the readers' benchmark."]
    glob = ("1H,,1H;,7Hbench77,11Hbench77.igs,7Hbench77,3H1.0,32,38,6,308,15,7Hbench77,1.0,2,2HMM,"
            "1,1.0,15H20261217.000000,0.001,10000.0,5Hbench,5Hbench,11,0,15H20261217.000000;")
    directory, params = [], []
    size = 0
    while size < target or not directory:
        x, y = rnd.uniform(0, 5000), rnd.uniform(0, 5000)
        if len(directory) % 2 == 0:
            etype = 110
            text = f"110,{x:.4f},{y:.4f},0.,{x + rnd.uniform(-9, 9):.4f},{y + rnd.uniform(-9, 9):.4f},0.;"
        else:
            etype = 100
            r = rnd.uniform(1, 9)
            a, b = rnd.uniform(0, 6.283), rnd.uniform(0, 6.283)
            text = (f"100,0.,{x:.4f},{y:.4f},{x + r * math.cos(a):.4f},{y + r * math.sin(a):.4f},"
                    f"{x + r * math.cos(b):.4f},{y + r * math.sin(b):.4f};")
        de = 2 * len(directory) + 1
        rows = _lines(text, 64, "P")
        directory.append((etype, len(params) + 1, len(rows)))
        params += [(row, de) for row in rows]
        size += 160 + 80 * len(rows)
    with open(path, "w") as w:
        for i, row in enumerate(start, 1):
            w.write(f"{row:72}S{i:7d}\n")
        g = _lines(glob, 72, "G")
        for i, row in enumerate(g, 1):
            w.write(f"{row:72}G{i:7d}\n")
        for i, (etype, pointer, count) in enumerate(directory):
            n = 2 * i + 1
            w.write(f"{etype:8d}{pointer:8d}{0:8d}{1:8d}{0:8d}{0:8d}{0:8d}{0:8d}{'00000000':>8}D{n:7d}\n")
            w.write(f"{etype:8d}{0:8d}{0:8d}{count:8d}{0:8d}{'':8}{'':8}{'':8}{0:8d}D{n + 1:7d}\n")
        for i, (row, de) in enumerate(params, 1):
            w.write(f"{row:64}{de:8d}P{i:7d}\n")
        tail = f"S{len(start):7d}G{len(g):7d}D{2 * len(directory):7d}P{len(params):7d}"
        w.write(f"{tail:72}T{1:7d}\n")


OCCT_SCRIPT = """set t [clock microseconds]
igesread {path} r *
set t [expr {{[clock microseconds] - $t}}]
puts "READ $t"
"""


def occt_time(work, draw_exe, path, reps):
    """Best time of igesread inside DRAW (the read alone), or None."""
    from judges import draw
    best = None
    for _ in range(reps):
        out = draw(work, OCCT_SCRIPT.format(path=path), exe=draw_exe, load="DATAEXCHANGE")
        m = re.search(r"READ (\d+)", out)
        if not m:
            return None
        t = int(m.group(1)) / 1e6
        best = t if best is None else min(best, t)
    return best


def main():
    args = sys.argv[1:]
    if args[:1] == ["--generate"]:
        generate(args[1], float(args[2]))
        return 0
    reps, size_mb = 1, 20
    build = os.path.join(ROOT, "build-release")
    i = 0
    while i < len(args):
        if args[i] == "--reps":
            reps = int(args[i + 1]); i += 2
        elif args[i] == "--size-mb":
            size_mb = int(args[i + 1]); i += 2
        else:
            build = args[i]; i += 1
    bindir, work, env = bench_setup(build, "iges-bench-")

    # ezdxf's rate on DXF: seconds per MB over the ten largest librecad drawings.
    dxfs = largest_librecad_drawings()
    ez_s, ez_mb = 0.0, 0.0
    for d in dxfs:
        t, _ = ezdxf_time(d, max(reps, 3))
        if t is not None:
            ez_s += t
            ez_mb += os.path.getsize(d) / 1e6
    if ez_mb == 0:
        print("ezdxf read none of the librecad drawings: no yardstick")
        return 1
    ez_rate = ez_s / ez_mb
    print(f"ezdxf readfile on {len(dxfs)} librecad drawings: {ez_mb:.2f} MB in {ez_s:.3f} s, "
          f"{ez_rate:.4f} s per MB")

    drawings = [p for p in ("/usr/share/opencascade/data/iges/bearing.iges",
                            "/usr/share/opencascade/data/iges/hammer.iges") if os.path.exists(p)]
    # Written by a child: the lists of a large drawing would stay in this
    # interpreter and swell every later child's peak memory.
    big = os.path.join(work, f"generated-{size_mb}mb.igs")
    one = os.path.join(work, "one-line.igs")
    for path, mb in ((big, size_mb), (one, 0)):
        subprocess.run([sys.executable, os.path.abspath(__file__), "--generate", path, str(mb)], check=True)
    drawings.append(big)

    host = os.path.join(bindir, "host")
    readers = []
    if os.path.exists(host):
        readers.append(("import-drawing", lambda d: [host, "import-drawing", d, os.path.join(work, "out.imp")]))
        readers.append(("cadread", lambda d: [host, "cadread", d, os.path.join(work, "out.prt")]))
    imp = os.path.join(bindir, "import")
    script = os.path.join(work, "import.script")
    if os.path.exists(imp):
        def importer(d):
            with open(script, "w") as s:
                s.write(f"import iges {d}\ninfo\nquit\n")
            return [imp, "--script", script]
        readers.append(("importer", importer))
    probe = shutil.which("cadreader_iges_probe", path=bindir + os.pathsep + os.path.join(build, "exchange", "cadreader"))
    if probe:
        readers.append(("CadReader", lambda d: [probe, "--read", d]))
    missing = {"import-drawing", "cadread", "importer", "CadReader"} - {n for n, _ in readers}
    if missing:
        print("not built (left out):", ", ".join(sorted(missing)))
    draw_exe = next((shutil.which(n) for n in ("occt-draw-7.6", "occt-draw", "DRAWEXE") if shutil.which(n)), None)
    if not draw_exe:
        print("Open CASCADE's DRAW is not installed: no second yardstick")

    # Start-up: a whole run on a drawing of one line, best of five.
    print("start to the end of a drawing of one line (best of 5, wall / processor time):")
    for name, cmd in readers:
        c = [None]
        t, m, st = run(cmd(one), env, 5, c)
        print(f"  {name:16} {t * 1000:7.1f} ms  {c[0] * 1000:7.1f} ms cpu  {m / 1024:6.1f} MB"
              + ("" if st == 0 else f"  (exit {st})"))

    print(f"{'drawing':28} {'MB':>6} {'OCCT s':>8}  " + "  ".join(f"{n:>28}" for n, _ in readers))
    print(" " * 45 + "  ".join(f"{'s/MB:ezdxf   s  /OCCT    MB':>28}" for _ in readers))
    totals = {n: [0.0, 0.0, 0.0] for n, _ in readers}  # suite s, MB, OCCT s
    for d in drawings:
        mb = os.path.getsize(d) / 1e6
        n = reps if mb > 5 else max(reps, 3)
        ot = occt_time(work, draw_exe, d, n) if draw_exe else None
        cells = []
        for name, cmd in readers:
            t, m, st = run(cmd(d), env, n)
            totals[name][0] += t
            totals[name][1] += mb
            if ot is not None:
                totals[name][2] += ot
            versus = f"{t / ot:6.2f}" if ot else "     -"
            mark = "" if st == 0 else "!"
            cells.append(f"{t / mb / ez_rate:6.3f}{mark:1}{t:6.2f} {versus} {m / 1024:6.1f}")
        occt = f"{ot:8.3f}" if ot is not None else "       -"
        print(f"{os.path.basename(d)[:28]:28} {mb:6.2f} {occt}  " + "  ".join(f"{c:>28}" for c in cells))
    print("over all IGES drawings: seconds per MB against ezdxf's on DXF (goal below 0.1), "
          "time against Open CASCADE's igesread (! = the reader refused the drawing):")
    for name, (t, mb, ot) in totals.items():
        if mb > 0:
            versus = f"{t / ot:6.3f}" if ot > 0 else "-"
            print(f"  {name:16} {t / mb / ez_rate:6.3f}  ({t:.2f} s for {mb:.2f} MB); against OCCT {versus}")
    shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
