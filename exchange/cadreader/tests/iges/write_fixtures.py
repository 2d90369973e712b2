#!/usr/bin/python3
"""Writes the hand-made IGES 5.3 drawings of this folder (run it here after
changing one). Each entity: type, parameters, and directory fields."""
import math


def seq(c, n):
    return "%c%7d" % (c, n)


def write(name, entities, units=(2, "MM"), scale="1.", comment="hand-written drawing"):
    g = (",,4Hcadr,%dH%s,4Hnone,4Hnone,32,38,6,308,15,4Hcadr,%s,%d,%dH%s,1,0.1,"
         "13H260101.000000,1E-06,100.,4Hnone,4Hnone,11,0,13H260101.000000;"
         % (len(name), name, scale, units[0], len(units[1]), units[1]))
    out = []
    for i in range(0, len(comment), 72):
        out.append("%-72s%s" % (comment[i:i + 72], seq('S', i // 72 + 1)))
    gl = [g[i:i + 72] for i in range(0, len(g), 72)]
    out += ["%-72s%s" % (x, seq('G', i + 1)) for i, x in enumerate(gl)]
    d, p = [], []
    for i, e in enumerate(entities):
        text = "%d,%s;" % (e["type"], e["params"])
        chunks = [text[k:k + 64] for k in range(0, len(text), 64)]
        start = len(p) + 1
        for c in chunks:
            p.append("%-64s%8d" % (c, 2 * i + 1))
        d.append("%8d%8d%8d%8d%8d%8d%8d%8d%02d%02d%02d%02d" % (e["type"], start, 0, 1, e.get("level", 1), 0,
                                                           e.get("matrix", 0), 0, 0, e.get("sub", 0), 0, 0))
        d.append("%8d%8d%8d%8d%8d%8s%8s%8s%8d" % (e["type"], 0, 0, len(chunks), e.get("form", 0), "", "", "", 0))
    out += ["%-72s%s" % (x, seq('D', i + 1)) for i, x in enumerate(d)]
    out += ["%s%s" % (x, seq('P', i + 1)) for i, x in enumerate(p)]
    out.append("%-72s%s" % ("S%7dG%7dD%7dP%7d" % ((len(comment) + 71) // 72, len(gl), len(d), len(p)), seq('T', 1)))
    assert all(len(line) == 80 for line in out)
    with open(name, "w") as f:
        f.write("\n".join(out) + "\n")


def E(t, params, **k):
    return dict(type=t, params=params, **k)


def de(i):
    return 2 * i + 1


r2 = math.sqrt(0.5)

write("lines_arcs_point.igs", [
    E(110, "0.,0.,0.,40.,0.,0."),
    E(110, "40.,0.,0.,40.,25.,0."),
    E(100, "0.,40.,15.,50.,15.,40.,25."),        # quarter arc about (40, 15), radius 10
    E(100, "0.,15.,12.,20.,12.,20.,12."),        # full circle about (15, 12), radius 5
    E(116, "-5.,30.,0."),
], comment="two lines, a quarter arc, a circle and a point")

write("matrices.igs", [
    E(110, "0.,0.,0.,10.,0.,0.", matrix=de(1)),
    E(124, "0.,-1.,0.,0.,1.,0.,0.,0.,0.,0.,1.,0."),                  # quarter turn
    E(124, "1.,0.,0.,20.,0.,1.,0.,5.,0.,0.,1.,0."),                  # move (20, 5)
    E(100, "0.,0.,0.,5.,0.,0.,5.", matrix=de(2)),
], comment="a line turned by one matrix, an arc moved by another")

# Open CASCADE applies no chain of matrices: judged by the box worked out
# by hand, the line (20, 5)-(20, 15) and the arc about (20, 5).
write("chain.igs", [
    E(110, "0.,0.,0.,10.,0.,0.", matrix=de(1)),
    E(124, "0.,-1.,0.,0.,1.,0.,0.,0.,0.,0.,1.,0.", matrix=de(2)),   # quarter turn, then the next
    E(124, "1.,0.,0.,20.,0.,1.,0.,5.,0.,0.,1.,0."),                  # move (20, 5)
    E(100, "0.,0.,0.,5.,0.,0.,5.", matrix=de(2)),
], comment="a line through a chain of two matrices, an arc through one")

write("conics.igs", [
    E(104, "0.25,0.,1.,0.,0.,-1.,0.,2.,0.,2.,0.", form=1),                  # x²/4 + y² = 1, whole
    E(104, "0.,0.,1.,-1.,0.,0.,0.,4.,2.,4.,-2.", form=3),                   # x = y², y 2..-2
    E(104, "1.,0.,-1.,0.,0.,-1.,0.,1.41421356,-1.,2.23606798,2.", form=2),  # x² - y² = 1
], comment="an ellipse, a parabola and a hyperbola")

write("splines.igs", [
    # 112: x = 3s, y = s² + s³/4 over [0, 2], then the end record
    E(112, "3,1,2,1,0.,2.,0.,3.,0.,0.,0.,0.,1.,0.25,0.,0.,0.,0.,6.,3.,0.,0.,6.,7.,2.5,0.25,0.,0.,0.,0."),
    # 126: quarter circle of radius 10 about (0, 20)
    E(126, "2,2,1,0,0,0,0.,0.,0.,1.,1.,1.,1.,%r,1.,10.,20.,0.,10.,30.,0.,0.,30.,0.,0.,1.,0.,0.,1." % r2, form=2),
    # 126: a cubic, not a circle
    E(126, "3,3,0,0,1,0,0.,0.,0.,0.,1.,1.,1.,1.,1.,1.,1.,1.,20.,0.,0.,21.,4.,0.,25.,-3.,0.,26.,2.,0.,0.,1."),
], comment="a parametric spline, a rational quarter circle and a cubic")

write("composite_copious.igs", [
    E(110, "0.,0.,0.,4.,0.,0.", sub=1),
    E(100, "0.,4.,2.,4.,0.,4.,4.", sub=1),
    E(110, "4.,4.,0.,0.,4.,0.", sub=1),
    E(102, "3,%d,%d,%d" % (de(0), de(1), de(2))),
    E(106, "1,5,0.,10.,0.,11.,1.,12.,0.,13.,1.,14.,0.", form=11),
    E(106, "2,4,10.,5.,0.,11.,5.,1.,12.,6.,0.,13.,6.,1.", form=1),
    E(106, "1,4,0.,20.,0.,22.,0.,22.,2.,20.,0.", form=63),
], comment="a composite curve and copious data forms 11, 1 and 63")

write("subfigures.igs", [
    E(110, "0.,0.,0.,2.,0.,0.", sub=1),
    E(100, "0.,0.,0.,1.,0.,0.,1.", sub=1),
    E(308, "0,7HBRACKET,2,%d,%d" % (de(0), de(1)), sub=1),
    E(408, "%d,10.,0.,0.,1." % de(2)),
    E(408, "%d,0.,10.,0.,1." % de(2)),
], comment="a subfigure placed twice")

# Open CASCADE places neither scaled instances nor arrays: this one is
# judged by its counts and by the box worked out by hand, x -6..27, y -26..15.
write("arrays.igs", [
    E(110, "0.,0.,0.,2.,0.,0.", sub=1),
    E(100, "0.,0.,0.,1.,0.,0.,1.", sub=1),
    E(308, "0,7HBRACKET,2,%d,%d" % (de(0), de(1)), sub=1),
    E(408, "%d,0.,10.,0.,2." % de(2)),
    E(412, "%d,1.,20.,0.,0.,2,3,5.,7.,0." % de(2)),
    E(414, "%d,4,0.,-20.,0.,6.,0.,%r" % (de(2), math.pi / 2)),
], comment="a subfigure scaled, in a 2 x 3 array and round a circle")

write("surfaces.igs", [
    E(110, "0.,0.,0.,0.,0.,10.", sub=1),                 # axis
    E(110, "5.,0.,0.,8.,0.,10.", sub=1),                 # generatrix
    E(120, "%d,%d,0.,%r" % (de(0), de(1), math.pi / 2)),
    E(110, "20.,0.,0.,30.,0.,0.", sub=1),                # directrix
    E(122, "%d,20.,0.,8." % de(3)),
], comment="a quarter surface of revolution and a tabulated cylinder")

write("annotations.igs", [
    E(110, "0.,0.,0.,30.,0.,0."),
    E(110, "0.,20.,0.,30.,20.,0."),
    E(212, "1,2,6.,2.,1,0.,0.,0,0,10.,10.,0.,2H30", sub=1),
    E(214, "1,1.,0.5,0.,5.,15.,12.,15.", form=1, sub=1),
    E(214, "1,1.,0.5,0.,25.,15.,18.,15.", form=1, sub=1),
    E(106, "1,2,0.,0.,1.,0.,18.", form=40, sub=1),
    E(106, "1,2,0.,30.,1.,30.,18.", form=40, sub=1),
    E(216, "%d,%d,%d,%d,%d" % (de(2), de(3), de(4), de(5), de(6))),
    E(212, "1,4,12.,2.,1,0.,0.,0,0,2.,5.,0.,4HNOTE"),
], comment="two lines with a linear dimension and a note")
