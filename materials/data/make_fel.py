#!/usr/bin/env python3
"""Writes the bundled material files: the application folder's MaterialType
tree (six types, five bend kinds) and GradeLookup's own Material tree (six
types, Air and Coining). Run from this folder; the outputs are committed.

The deductions follow the bend allowance of a K-factor that grows with the
die opening: D = 4T / tan(a/2) - T (K + 1) (pi - a) for an inside radius
equal to the thickness. Die openings outside 4T..16T have no value.
"""
import math
import os
import sys

ANGLES = [30, 45, 60, 90, 120, 135, 150]
THICKNESSES = [0.5, 0.8, 1.0, 1.2, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0, 10.0, 12.0, 15.0, 20.0, 25.0, 30.0]
VWIDTHS = [4, 6, 7, 8, 10, 12, 14, 16, 18, 20, 25, 32, 40, 50, 63, 80, 100, 125]
PSI = {"AL-1": 21335, "AL-2": 28446, "CRS-1": 45514, "CRS-2": 56892, "SS-1": 85338, "SS-2": 99562}
UNIT = 1422.300048828125
KIND_K = {"Air": 0.0, "Coining": 0.04, "RR": 0.02, "FR": 0.03, "Hemming": 0.06}


def deduction(kind, angle, t, v, strength, full):
    if not full and not (4 * t <= v <= 16 * t):
        return None
    k = 0.30 + 0.10 * min(1.0, (v / t) / 12.0) + KIND_K[kind] + 0.002 * (strength - 32.0) / 10.0
    a = math.radians(angle)
    return 4 * t / math.tan(a / 2) - t * (k + 1) * (math.pi - a)


def fel(type_name, kind, full=False):
    strength = PSI[type_name] / UNIT
    lines = ["(DEFINE ((TYPE MATERIAL_V1.0 )",
             '\t(MATERIAL_TYPE "%s")' % type_name,
             "\t(TENSILE_STRENGTH %.4f)" % strength,
             '\t(COLUMNS ( "ANGLE" "THICKNESS"' + "".join(' "%d"' % v for v in VWIDTHS) + " ))",
             "\t(ENTRIES ("]
    for angle in ANGLES:
        for t in THICKNESSES:
            row = "\t\t(%d %.2f" % (angle, t)
            for v in VWIDTHS:
                d = deduction(kind, angle, t, v, strength, full)
                row += ' ""' if d is None else " %.4f" % d
            lines.append(row + ")")
        lines.append("")
    lines.append("))))")
    return "\r\n".join(lines).encode("ascii")


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    top = os.path.normpath(os.path.join(here, "..", ".."))
    app = os.path.join(top, "samples", "materials", "MaterialType")
    for name in PSI:
        for kind in KIND_K:
            write(os.path.join(app, name, kind, name + ".FEL"), fel(name, kind))
    lookup = os.path.join(top, "materials", "gradelookup", "data", "Material")
    for name in ["AL-1", "AL-2", "Crs-1", "Crs-2", "Ss-1", "Ss-2"]:
        for kind in ["Air", "Coining"]:
            write(os.path.join(lookup, name, kind, name + ".FEL"), fel(name.upper(), kind))
    if len(sys.argv) > 1:  # a file with every cell filled, for the benchmarks
        write(sys.argv[1], fel("CRS-1", "Air", full=True))


if __name__ == "__main__":
    main()
