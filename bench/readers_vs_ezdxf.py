#!/usr/bin/env python3
"""DXF readers of the suite against ezdxf's readfile, in one run.

    python3 bench/readers_vs_ezdxf.py [BUILD_DIR] [--reps N] [--size-mb M] [--grouping]

Reads the ten largest drawings of librecad-data (/usr/share/librecad) and a
generated drawing of M MB (50 by default) with ezdxf.readfile and with each
reader of the suite that BUILD_DIR (build-release by default) holds:
host import-drawing, host cadread, FormatBridge (dp), the importer program
headless (import --script) and DrawPort called directly (drawport_probe).
Prints first each reader's start-up (a whole run on an empty drawing), then
per drawing the best wall time of N runs (at least 3 below 5 MB), the ratio to ezdxf's time
(below 1: faster than ezdxf) and the peak resident memory of each process,
and at the end the ratios of processor time (user + system) too: on a
machine shared with other work the wall times swell with the load, the
processor times much less.
The peak memory of a run cannot read below this interpreter's own (about
15 MB): the child starts as a copy of it before the program is loaded.
ezdxf's time is that of readfile alone, inside an interpreter already
started; the suite's times are whole processes, start-up included.
--grouping adds the figure grouping figures: host import-drawing --binary
with and without --no-group on 50,000 and 200,000 loose lines.
A benchmark, never a test: nothing here fails on a slow machine.
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def generate(path, megabytes, loose=False):
    """A drawing of lines, arcs, circles and polylines of about the size asked."""
    rnd = random.Random(77)
    target = megabytes * 1024 * 1024
    with open(path, "w") as w:
        w.write("0\nSECTION\n2\nENTITIES\n")
        size = 0
        count = 0
        while size < target:
            x, y = rnd.uniform(0, 5000), rnd.uniform(0, 5000)
            kind = 0 if loose else count % 4
            if kind == 0:
                t = (f"0\nLINE\n8\nL{count % 7}\n10\n{x:.4f}\n20\n{y:.4f}\n30\n0.0\n"
                     f"11\n{x + rnd.uniform(-9, 9):.4f}\n21\n{y + rnd.uniform(-9, 9):.4f}\n31\n0.0\n")
            elif kind == 1:
                t = (f"0\nARC\n8\nL{count % 7}\n10\n{x:.4f}\n20\n{y:.4f}\n30\n0.0\n40\n{rnd.uniform(1, 9):.4f}\n"
                     f"50\n{rnd.uniform(0, 360):.3f}\n51\n{rnd.uniform(0, 360):.3f}\n")
            elif kind == 2:
                t = f"0\nCIRCLE\n8\nL{count % 7}\n10\n{x:.4f}\n20\n{y:.4f}\n30\n0.0\n40\n{rnd.uniform(1, 9):.4f}\n"
            else:
                s = rnd.uniform(2, 20)
                # A closed R12 polyline, one corner bulged.
                s = rnd.uniform(2, 20)
                t = f"0\nPOLYLINE\n8\nL{count % 7}\n66\n1\n70\n1\n10\n0.0\n20\n0.0\n30\n0.0\n"
                for k, (vx, vy) in enumerate(((x, y), (x + s, y), (x + s, y + s), (x, y + s))):
                    t += f"0\nVERTEX\n8\nL{count % 7}\n10\n{vx:.4f}\n20\n{vy:.4f}\n30\n0.0\n"
                    if k == 1:
                        t += "42\n0.5\n"
                t += f"0\nSEQEND\n8\nL{count % 7}\n"
            w.write(t)
            size += len(t)
            count += 1
            if loose and count >= megabytes:  # loose: megabytes is the number of lines
                break
        w.write("0\nENDSEC\n0\nEOF\n")


def run(cmd, env, reps, cpu=None):
    """Best wall time of reps runs, the largest peak RSS (kB) and the last exit status;
    the best processor time (user + system) goes into cpu[0] when a list is given."""
    best, peak, status = None, 0, 0
    for _ in range(reps):
        t0 = time.perf_counter()
        p = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, st, usage = os.wait4(p.pid, 0)
        dt = time.perf_counter() - t0
        status = os.waitstatus_to_exitcode(st)
        best = dt if best is None else min(best, dt)
        peak = max(peak, usage.ru_maxrss)
        if cpu is not None:
            spent = usage.ru_utime + usage.ru_stime
            cpu[0] = spent if cpu[0] is None else min(cpu[0], spent)
    return best, peak, status


EZDXF = ("import ezdxf, sys, time, resource\n"
         "c = time.process_time(); t = time.perf_counter(); ezdxf.readfile(sys.argv[1])\n"
         "t = time.perf_counter() - t; c = time.process_time() - c\n"
         "print(t, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss, c)\n")


# ezdxf is the distribution's package (python3-ezdxf): the system interpreter.
PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable


def ezdxf_time(path, reps, cpu=None):
    """Best wall time of readfile, the peak RSS (kB); the best processor time into cpu[0]."""
    best, peak = None, 0
    for _ in range(reps):
        out = subprocess.run([PYTHON, "-c", EZDXF, path], capture_output=True, text=True)
        if out.returncode != 0:
            print(f"ezdxf refused {path}: {out.stderr.strip().splitlines()[-1:]}")
            return None, 0
        t, m, c = out.stdout.split()
        best = float(t) if best is None else min(best, float(t))
        peak = max(peak, int(m))
        if cpu is not None:
            cpu[0] = float(c) if cpu[0] is None else min(cpu[0], float(c))
    return best, peak


def largest_librecad_drawings(count=10):
    """The largest public DXF drawings of librecad-data, largest first."""
    found = []
    for base, _, files in os.walk("/usr/share/librecad"):
        found += [os.path.join(base, f) for f in files if f.lower().endswith(".dxf")]
    return sorted(found, key=os.path.getsize, reverse=True)[:count]


def bench_setup(build, prefix):
    """A scratch folder with the suite's root tree, and the environment the
    programs of `build` run in: (bindir, work, env)."""
    bindir = os.path.join(build, "bin")
    work = tempfile.mkdtemp(prefix=prefix)
    root = os.path.join(work, "root")
    os.makedirs(os.path.join(root, "c", "MORVALEN", "PARTS"))
    env = dict(os.environ, KORVEN_ROOT=root, QT_QPA_PLATFORM="offscreen", TEMP=os.path.join(root, "tmp"),
               LD_LIBRARY_PATH=bindir)
    os.makedirs(env["TEMP"])
    return bindir, work, env


def main():
    args = sys.argv[1:]
    reps, size_mb, grouping = 1, 50, False
    build = os.path.join(ROOT, "build-release")
    i = 0
    while i < len(args):
        if args[i] == "--reps":
            reps = int(args[i + 1]); i += 2
        elif args[i] == "--size-mb":
            size_mb = int(args[i + 1]); i += 2
        elif args[i] == "--grouping":
            grouping = True; i += 1
        else:
            build = args[i]; i += 1
    bindir, work, env = bench_setup(build, "readers-bench-")

    drawings = largest_librecad_drawings()
    big = os.path.join(work, f"generated-{size_mb}mb.dxf")
    generate(big, size_mb)
    drawings.append(big)

    host = os.path.join(bindir, "host")
    probe = shutil.which("drawport_probe", path=bindir + os.pathsep + os.path.join(build, "exchange", "drawport"))
    script = os.path.join(work, "import.script")
    readers = []
    if os.path.exists(host):
        readers.append(("import-drawing", lambda d: [host, "import-drawing", d, os.path.join(work, "out.imp")]))
        readers.append(("cadread", lambda d: [host, "cadread", d, os.path.join(work, "out.prt")]))
    fb = os.path.join(bindir, "FormatBridge")
    if os.path.exists(fb):
        readers.append(("FormatBridge", lambda d: [fb, d, os.path.join(work, "fb.prt"), "dp"]))
    imp = os.path.join(bindir, "import")
    if os.path.exists(imp):
        def importer(d):
            with open(script, "w") as s:
                s.write(f"import dxf {d}\ninfo\nquit\n")
            return [imp, "--script", script]
        readers.append(("importer", importer))
    if probe:
        readers.append(("DrawPort", lambda d: [probe, "read", d]))
    missing = {"import-drawing", "cadread", "FormatBridge", "importer", "DrawPort"} - {n for n, _ in readers}
    if missing:
        print("not built (left out):", ", ".join(sorted(missing)))

    # Start-up: a whole run on a drawing with nothing in it, best of five.
    empty = os.path.join(work, "empty.dxf")
    with open(empty, "w") as w:
        w.write("0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n")
    print("start to the end of an empty drawing (best of 5, wall / processor time):")
    for name, cmd in readers:
        c = [None]
        t, m, st = run(cmd(empty), env, 5, c)
        print(f"  {name:16} {t * 1000:7.1f} ms  {c[0] * 1000:7.1f} ms cpu  {m / 1024:6.1f} MB"
              + ("" if st == 0 else f"  (exit {st})"))

    print(f"{'drawing':34} {'MB':>6} {'ezdxf s':>8} {'MB':>5}  " +
          "  ".join(f"{n:>26}" for n, _ in readers))
    print(" " * 61 + "  ".join(f"{'ratio   s     MB   cpu':>26}" for _ in readers))
    totals = {n: [0.0, 0.0, 0.0, 0.0] for n, _ in readers}
    for d in drawings:
        mb = os.path.getsize(d) / 1e6
        ec = [None]
        et, em = ezdxf_time(d, reps if mb > 5 else max(reps, 3), ec)
        if et is None:
            continue
        cells = []
        for name, cmd in readers:
            # Small drawings take the best of three at least: one run is mostly noise.
            c = [None]
            t, m, st = run(cmd(d), env, reps if mb > 5 else max(reps, 3), c)
            totals[name][0] += t
            totals[name][1] += et
            totals[name][2] += c[0]
            totals[name][3] += ec[0]
            mark = "" if st == 0 else "!"
            cells.append(f"{t / et:6.2f}{mark:1}{t:6.2f} {m / 1024:6.1f} {c[0] / ec[0]:5.2f}")
        print(f"{os.path.basename(d)[:34]:34} {mb:6.2f} {et:8.3f} {em / 1024:5.0f}  " + "  ".join(f"{c:>26}" for c in cells))
    print("time ratio over all drawings (suite / ezdxf; ! = the reader refused the drawing):")
    for name, (t, e, c, ce) in totals.items():
        if e > 0:
            print(f"  {name:16} {t / e:6.3f}  ({t:.2f} s against {e:.2f} s); processor time "
                  f"{c / ce:6.3f}  ({c:.2f} s against {ce:.2f} s)")

    if grouping and os.path.exists(host):
        print("figure grouping (host import-drawing --binary), loose lines:")
        for n in (50000, 200000):
            path = os.path.join(work, f"loose-{n}.dxf")
            generate(path, n, loose=True)
            gc, ngc = [None], [None]
            g, gm, _ = run([host, "import-drawing", "--binary", os.path.join(work, "g.prt"), path], env,
                           max(reps, 3), gc)
            ng, ngm, _ = run([host, "import-drawing", "--no-group", "--binary", os.path.join(work, "n.prt"), path],
                             env, max(reps, 3), ngc)
            print(f"  {n:7} lines: grouped {g:6.2f} s ({gc[0]:.2f} s cpu) {gm / 1024:6.1f} MB, "
                  f"--no-group {ng:6.2f} s ({ngc[0]:.2f} s cpu) {ngm / 1024:6.1f} MB, "
                  f"grouping {gc[0] - ngc[0]:6.2f} s cpu")
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
