#!/usr/bin/env python3
"""Judges the layout pictures of `host tessala`: each nested sheet gets an SVG
(one sheet rectangle, one path per placed part) and a DXF that ezdxf reads and
audits without errors, and the utilisation lines agree with the part areas
this script computes from the job file on its own.

usage: tessala_layout_check.py HOST SAMPLE_TSL SCRATCH_DIR
"""
import math
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

RECT_JOB = """rectangles
10.3 0 0 0 0
10.9 0
10.12 0
8 5 500 1000 1 -999
7 300 RECT 0 0 0 1 -999 0
1 1 0 0 100 0
1 1 100 0 0 50
1 1 100 50 -100 0
1 1 0 50 0 -50
"""


def part_areas(tsl_text):
    """Net outline area of every part of a .tsl (outside loops less holes)."""
    areas, name, loops = {}, None, []

    def close():
        if name is None:
            return
        total = 0.0
        for boundary, elems in loops:
            a = 0.0
            for e in elems:
                if e[0] == 1:
                    x0, y0, dx, dy = e[1:5]
                    x1, y1 = x0 + dx, y0 + dy
                    a += (x0 * y1 - x1 * y0) / 2
                else:
                    cx, cy, r, s, w = e[1:6]
                    x0, y0 = cx + r * math.cos(s), cy + r * math.sin(s)
                    x1, y1 = cx + r * math.cos(s + w), cy + r * math.sin(s + w)
                    a += (x0 * y1 - x1 * y0) / 2 + r * r / 2 * (w - math.sin(w))
            total += abs(a) if boundary == 1 else -abs(a)
        areas[name.upper()] = total

    lines = tsl_text.splitlines()[1:]
    i = 0
    while i < len(lines):
        w = lines[i].split()
        code = int(w[0]) if w and re.fullmatch(r"-?\d+", w[0]) else None
        if code == 7:
            close()
            name, loops = w[2], []
        elif code in (1, 2) and name is not None:
            nums = [float(v) for v in w[1:]]
            boundary = int(nums[0])
            elem = (code,) + tuple(nums[1:])
            if not loops or loops[-1][0] != boundary or boundary == 0:
                loops.append((boundary, []))
            loops[-1][1].append(elem)
        elif code not in (1, 2, 5, 6, 11, 12):
            close()
            name = None
        i += 1
    close()
    return areas


def main():
    host, sample, scratch = sys.argv[1:4]
    try:
        from ezdxf import recover
    except ImportError:  # the DXF audit needs ezdxf; the rest runs without it
        recover = None

    os.makedirs(scratch, exist_ok=True)
    rect = os.path.join(scratch, "rectangles.tsl")
    with open(rect, "w") as f:
        f.write(RECT_JOB)
    failures = []
    for tsl in (sample, rect):
        job = os.path.splitext(os.path.basename(tsl))[0]
        work = os.path.join(scratch, job)
        os.makedirs(work, exist_ok=True)
        for old in os.listdir(work):
            os.remove(os.path.join(work, old))
        out = subprocess.run([host, "tessala", tsl], capture_output=True, text=True, cwd=work)
        if out.returncode != 0:
            raise SystemExit(f"host tessala {tsl} failed:\n{out.stdout}\n{out.stderr}")
        with open(tsl) as f:
            areas = part_areas(f.read())
        layouts = [tuple(map(float, m.groups()))
                   for m in re.finditer(r"^layout (\d+): (\d+) sheets, (\d+) parts, utilisation ([\d.]+) %$",
                                        out.stdout, re.M)]
        total = re.search(r"^total: (\d+) sheets, (\d+) of (\d+) parts nested, utilisation ([\d.]+) %$",
                          out.stdout, re.M)
        if not layouts or not total:
            failures.append(f"{job}: no layout or total line in\n{out.stdout}")
            continue
        part_sum = sheet_sum = 0.0
        sheets = placed = 0
        for n, r, k, u in layouts:
            n, r, k = int(n), int(r), int(k)
            svg = ET.parse(os.path.join(work, f"{job}-{n}.svg")).getroot()
            ns = {"s": "http://www.w3.org/2000/svg"}
            rects = svg.findall(".//s:rect[@class='sheet']", ns)
            paths = svg.findall(".//s:path[@class='part']", ns)
            if len(rects) != 1 or len(paths) != k:
                failures.append(f"{job}-{n}.svg: {len(rects)} sheets and {len(paths)} parts, {k} expected")
                continue
            width, height = float(rects[0].get("width")), float(rects[0].get("height"))
            net = sum(areas[p.get("data-name").upper()] for p in paths)
            if abs(100 * net / (width * height) - u) > 0.01:
                failures.append(f"{job}-{n}: utilisation {u} printed, {100 * net / (width * height):.2f} computed")
            if recover:
                doc, auditor = recover.readfile(os.path.join(work, f"{job}-{n}.dxf"))
                if auditor.has_errors:
                    failures.append(f"{job}-{n}.dxf: ezdxf audit errors {[str(e) for e in auditor.errors][:3]}")
                msp = doc.modelspace()
                if len(msp.query('LINE[layer=="SHEET"]')) != 4:
                    failures.append(f"{job}-{n}.dxf: the sheet outline is not four lines on layer SHEET")
                if len([e for e in msp if e.dxf.layer != "SHEET"]) == 0:
                    failures.append(f"{job}-{n}.dxf: no part geometry")
            part_sum += r * net
            sheet_sum += r * width * height
            sheets += r
            placed += r * k
        s, p, q, u = total.groups()
        if int(s) != sheets or int(p) != placed:
            failures.append(f"{job}: total line {total.group(0)} against {sheets} sheets, {placed} parts")
        if abs(100 * part_sum / sheet_sum - float(u)) > 0.01:
            failures.append(f"{job}: total utilisation {u} printed, {100 * part_sum / sheet_sum:.2f} computed")
        if job == "rectangles" and (sheets != 3 or placed != 300 or abs(float(u) - 100) > 0.01):
            failures.append(f"rectangles: {total.group(0)}")
    if failures:
        print("\n".join(failures))
        sys.exit(1)
    print("layout pictures judged")


if __name__ == "__main__":
    main()
