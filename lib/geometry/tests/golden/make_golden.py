#!/usr/bin/env python3
"""The golden debug dumps of the geometry kernel (DumpGoldenTest.cpp), computed
from the values the test dumps and the dump formats, without the kernel.

Each dump below rebuilds the object the test makes (frames through the axis
construction and the rigid inverse, matrix products, attribute kinds) and
prints it with the dump's formats. The kernel writes "%e" with the C
library's exponent; the test compares after reducing a three-digit "e+0NN"
to two digits, and these goldens hold the two-digit form that Python also
prints.

  make_golden.py --check DIR   exit 1 when a file in DIR differs
  make_golden.py --write DIR   write the files into DIR
"""
import math
import os
import sys

# The shared --check/--write command line (tools/testing/golden_files.py).
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "tools", "testing"))
import golden_files  # noqa: E402

# The tolerance set the test installs: coord, angle, scale, space, bulge.
TOL = {"coord": 1e-9, "angle": 1e-6, "scale": 1e-6, "space": 1e-9, "bulge": 1e-9}
UNIT_TOL_SQ = 1e-15 * 1e-15  # the kernel's coordinate tolerance, squared


def equal_space(a, b):
    return abs(a - b) < TOL["space"]


def equal_scale(a, b):
    return abs(a - b) < TOL["scale"]


# ---- Vectors and matrices -------------------------------------------------------------


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def unit(v):
    sq = v[0] * v[0] + v[1] * v[1] + v[2] * v[2]
    if abs(sq - 1.0) <= UNIT_TOL_SQ:
        return v  # already unit: the copy unchanged
    n = math.sqrt(sq)
    return (v[0] / n, v[1] / n, v[2] / n)


def identity3():
    return [1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0]


def set_axes(origin, z, x):
    """Local-to-global frame: columns X, Y, Z and the origin."""
    m = identity3()
    if z is not None:
        Z = unit(z)
        if x is not None:
            X = unit(x)
        else:
            X = (0.0, 0.0, 1.0) if equal_space(Z[1], 0) and equal_space(Z[2], 0) else (1.0, 0.0, 0.0)
        Y = unit(cross(Z, X))
        X = unit(cross(Y, Z))
        cols = (X, Y, Z)
    elif x is not None:
        X = unit(x)
        Z = (1.0, 0.0, 0.0) if equal_space(X[0], 0) and equal_space(X[1], 0) else (0.0, 0.0, 1.0)
        Y = unit(cross(Z, X))
        X = unit(cross(Y, Z))
        cols = (X, Y, Z)
    else:
        cols = None
    if cols:
        for c in range(3):
            for r in range(3):
                m[3 * r + c] = cols[c][r]
    if origin is not None:
        m[9:12] = list(origin)
    return m


def det3(m):
    return (m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6])
            + m[2] * (m[3] * m[7] - m[4] * m[6]))


def invert_rigid3(m):
    assert equal_space(abs(det3(m)), 1.0)
    r = [m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8]]
    t = m[9:12]
    return r + [-(r[0] * t[0] + r[1] * t[1] + r[2] * t[2]), -(r[3] * t[0] + r[4] * t[1] + r[5] * t[2]),
                -(r[6] * t[0] + r[7] * t[1] + r[8] * t[2])]


def mul3(a, b):
    """a·b: b applied first."""
    out = [0.0] * 12
    for i in range(3):
        for j in range(3):
            out[3 * i + j] = a[3 * i] * b[j] + a[3 * i + 1] * b[3 + j] + a[3 * i + 2] * b[6 + j]
        out[9 + i] = a[3 * i] * b[9] + a[3 * i + 1] * b[10] + a[3 * i + 2] * b[11] + a[9 + i]
    return out


def kind3(m):
    ident = identity3()
    rot_same = all(equal_space(m[k], ident[k]) for k in range(9))
    moved = any(not equal_space(m[k], 0.0) for k in range(9, 12))
    return (1 if moved else 0) if rot_same else (3 if moved else 2)


def handed3(m):
    return 1 if equal_space(det3(m), -1.0) else 0


def set_axes2(origin, x):
    m = [1.0, 0.0, 0.0, 1.0, 0.0, 0.0]
    if x is not None:
        sq = x[0] * x[0] + x[1] * x[1]
        u = x if abs(sq - 1.0) <= UNIT_TOL_SQ else (x[0] / math.sqrt(sq), x[1] / math.sqrt(sq))
        m[0:4] = [u[0], -u[1], u[1], u[0]]
    if origin is not None:
        m[4:6] = list(origin)
    return m


def invert_rigid2(m):
    assert equal_space(abs(m[0] * m[3] - m[2] * m[1]), 1.0)
    r = [m[0], m[2], m[1], m[3]]
    return r + [-(r[0] * m[4] + r[1] * m[5]), -(r[2] * m[4] + r[3] * m[5])]


def kind2(m):
    rot_same = equal_space(m[0], 1) and equal_space(m[3], 1) and equal_space(m[1], 0) and equal_space(m[2], 0)
    moved = not equal_space(m[4], 0) or not equal_space(m[5], 0)
    return (1 if moved else 0) if rot_same else (3 if moved else 2)


def handed2(m):
    return 1 if equal_space(m[0] * m[3] - m[2] * m[1], -1.0) else 0


# ---- Dump texts -----------------------------------------------------------------------


def point3(p):
    return " X  %f   Y  %f   Z  %f\n" % p


def vector3(v):
    return "  X %f  Y %f  Z %f\n" % v


def matrix_t(m):
    return ("\n MatrixT:\n" + "R11=%e  R12=%e  R13=%e\n" % tuple(m[0:3]) + "R21=%e  R22=%e  R23=%e\n" % tuple(m[3:6])
            + "R31=%e  R32=%e  R33=%e\n" % tuple(m[6:9]) + "T1 =%e  T2 =%e  T3 =%e\n" % tuple(m[9:12]))


def matrix_p(m):
    return ("\n MatrixP:\n" + "R11=%e  R12=%e\n" % tuple(m[0:2]) + "R21=%e  R22=%e\n" % tuple(m[2:4])
            + "T1 =%e  T2 =%e\n" % tuple(m[4:6]))


def box3(lo, hi, index):
    text = ""
    if index <= 1:
        text += "   #  minX    minY    minZ   " + " maxX    maxY    maxZ \n"
    text += "%4d) " % abs(index) if index != 0 else " " * 6
    v = ["% .4e" % c for c in lo + hi]
    return text + " ".join(v[0:3]) + "  " + " ".join(v[3:6]) + "\n"


def box2(lo, hi, index):
    text = ""
    if index <= 1:
        text += "   #  minX    minY  " + " maxX    maxY\n"
    text += "%4d) " % abs(index) if index != 0 else " " * 6
    return text + " ".join("% .4e" % c for c in lo + hi) + "\n"


STYLES = ["EMPTY        ", "SOLID        ", "DASHED       ", "PHANTOM      ", "CENTERLINE   ", "DOTTED       "]
SYSTEMS = ["RIGHT        ", "LEFT         ", "CARTESIAN    ", "CYLINDRICAL  ", "SPHERICAL    "]
KINDS = ["VOIDTRAN.      \n\n", "TRANSLATION:   \n\n", "ROTATION:      \n\n", "TRANSFORMATION:\n\n"]


def gbase(ident, layer, width, style, scale, matrix, two_d=False):
    text = " Gbase => ID = %d " % ident + " Layer = %d " % layer + " Width = %e " % width
    text += (STYLES[style] if 0 <= style < len(STYLES) else "") + "\n"
    if two_d:
        has_scale = scale is not None and any(not equal_space(s, 1.0) for s in scale)
        text += " Scale  x: %e  y: %e  \n\n" % scale if has_scale else "VOIDSCALE.\n\n"
        kind, system = (kind2(matrix), handed2(matrix)) if matrix else (0, 0)
    else:
        has_scale = scale is not None and any(not equal_scale(s, 1.0) for s in scale)
        text += " Scale  x: %e  y: %e  z: %e\n\n" % scale if has_scale else "VOIDSCALE.\n\n"
        kind, system = (kind3(matrix), handed3(matrix)) if matrix else (0, 0)
    text += SYSTEMS[system] + KINDS[kind]
    if matrix:
        text += matrix_p(matrix) if two_d else matrix_t(matrix)
    return text


def space_dump(translate, ret, dump_matrix):
    return "\n Space    Translate:" + dump_matrix(translate) + "\n          Return   :" + dump_matrix(ret)


# ---- The dumps of the test ------------------------------------------------------------


def dump_space():
    ret = set_axes((1.0, 2.0, 3.0), (0.0, 0.0, 1.0), (0.0, 1.0, 0.0))
    translate = invert_rigid3(ret)
    saved = (translate, ret)
    # Push((5, 0, 0)): the nested frame given in the current local coordinates
    n_ret = set_axes((5.0, 0.0, 0.0), None, None)
    n_translate = invert_rigid3(n_ret)
    translate, ret = mul3(n_translate, translate), mul3(ret, n_ret)
    return space_dump(translate, ret, matrix_t) + space_dump(saved[0], saved[1], matrix_t)


def dump_space2d():
    ret = set_axes2((4.0, -1.0), (0.0, 1.0))
    return space_dump(invert_rigid2(ret), ret, matrix_p)


def dump_gbase():
    turn = [0.0, -1.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0]  # SetRotationZ(sin 1, cos 0)
    turn[9:12] = [0.0, 0.0, 4.0]
    mirror = [-1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0]
    return (gbase(2147483647, 0, 0.0, 1, None, None) + gbase(42, 7, 0.35, 4, (2.0, 1.0, 0.5), turn)
            + gbase(-3, 1, 0.0, 6, None, mirror))


def dump_gbase2d():
    return (gbase(2147483647, 0, 0.0, 1, None, None, True)
            + gbase(5, 2, 1.25, 0, (3.0, 1.0), [1.0, 0.0, 0.0, 1.0, 2.0, 0.0], True))


def dump_box3d():
    lo, hi = (-1.5, 0.0, 2.0), (3.0, 4.25, 1e5)
    empty_lo, empty_hi = (1e308,) * 3, (-1e308,) * 3
    return (box3(lo, hi, 1) + box3(lo, hi, 2) + box3(lo, hi, -12) + box3(lo, hi, 0)
            + box3(empty_lo, empty_hi, 3))


DUMPS = {
    "ToleranceSet": lambda: (" Coordinate Tolerance = %e\n Angle      Tolerance = %e\n Scale      Tolerance = %e\n"
                             " Space      Tolerance = %e\n Bulge      Factor    = %e\n"
                             % (0.01, 1.7453292519943296e-05, 1e-6, 1e-9, 0.5)),
    "Point3d": lambda: point3((1.5, -2.25, 1e6)),
    "Vector3d": lambda: vector3((0.6, 0.0, -0.8)),
    "Seg3d": lambda: "  Seg3d.   Loc: " + point3((1.0, 2.0, 3.0)),
    "Line3d": lambda: (" Line3d.   Loc:  " + point3((0.0, 0.0, 1.0)) + " Line3d.   Vect:  "
                       + vector3((10.0, -5.0, 0.125))),
    "Arc3d": lambda: (" Arc3d.    Normal:  " + vector3((0.0, 0.0, 1.0)) + " StartVect:   "
                      + vector3((2.0, 0.0, 0.0)) + " Radius: %f   Angle: %f\n" % (2.0, -1.5)),
    "MatrixT": lambda: matrix_t([0.0, -1.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 10.0, -2.5, 1e-3]),
    "MatrixP": lambda: matrix_p([0.0, -1.0, 1.0, 0.0, 12.5, -7.0]),
    "Space": dump_space,
    "Space2d": dump_space2d,
    "Box3d": dump_box3d,
    "Box2d": lambda: box2((-1.5, 0.0), (3.0, 4.25), 0) + box2((-1.5, 0.0), (3.0, 4.25), 7),
    "Gbase": dump_gbase,
    "Gbase2d": dump_gbase2d,
}


def main(argv):
    return golden_files.run(argv, __doc__, lambda: {name + ".txt": make() for name, make in DUMPS.items()})


if __name__ == "__main__":
    sys.exit(main(sys.argv))
