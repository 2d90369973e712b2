#!/usr/bin/env python3
"""Writes the seed SPT files of the fuzz target and the host's test."""
import math
import os
import struct

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def header(version, kind):
    b = struct.pack("<h", version)
    b += struct.pack("<ii", 0x11111111, kind)
    if kind == 108 and version >= 90:
        b += bytes(24)
    b += struct.pack("<ii3fi", 2, 3, 1, 2, 3, 4) + bytes(16) + struct.pack("<i", 5) + bytes(16)
    b += struct.pack("<ii", 6, 7)
    if version >= 60:
        b += bytes(8)
    b += b"\x01" + bytes(59) + struct.pack("<f", 25.4)
    return b


def record(version, type_, x, y, values, flags=0, link=0, text=0):
    b = struct.pack("<biIffi", type_, link, flags, x, y, len(values))
    b += struct.pack("<%df" % len(values), *values)
    b += struct.pack("<iii", -1, 0, 0)
    b += struct.pack("<i", text)
    if text > 0:
        b += bytes(256)
    b += struct.pack("<iii", 0, 0, 0)
    if 112 <= version <= 120:
        b += struct.pack("<f", 0.5)
    return b


def spt(name, version, kind, recs):
    b = header(version, kind) + struct.pack("<iii", -1, 1, len(recs))
    for r in recs:
        b += record(version, *r)
    with open(os.path.join(here, name), "wb") as f:
        f.write(b)


os.makedirs(here, exist_ok=True)
pi = math.pi
spt("shapes.spt", 100, 107, [(14, 0, 0, [10, -4, 0]), (6, 20, 0, [4, 6, 0], 0x400), (21, 0, 20, [4, 3, 0])])
spt("arrays.spt", 112, 108, [
    (10, 0, 0, [5, 0, 2.5], 0x1, 2), (1, 0, 0, [1], 0x2),
    (11, 0, 50, [4, 4, 3, 2, 0.2], 0x1, 4), (20, 0, 0, [2, 1, 0, 0.5], 0x2),
    (7, 0, 0, [6, 2]), (1, 1, 1, [0.5], 0x80), (4, 0, 0, [1, 1], 0x80),
    (12, 100, 0, [10, 0, 4, 0, 0, 1], 0x1, 5),
    (13, 0, -50, [8, 0, pi / 6, 3, 0, 1], 0x1, 10), (9, 0, 0, [2, 0, 0, 0, 0], 0x2),
])
spt("ellipse.spt", 90, 108, [(25, 0, 0, [8, 4, 0.3, 6], 0, 0, 5), (2, 0, 0, [10, 0, pi / 2, 2], 0x400),
                              (15, 5, 5, [2, 1, 7.0]), (16, 5, 5, [2, 1, 0]), (8, 0, 0, [1, 1, 2, 3, 0]),
                              (5, 0, 0, [3, 0, -pi]), (3, 1, 1, [4, 2, 0.5])])
spt("old52.spt", 52, 107, [(4, 0, 0, [1, 2]), (1, 3, 3, [2])])
