#!/usr/bin/python3
"""Writes the exporter benchmark's drawing with ezdxf and prints the seconds
it took (building the entities and saving), for the writer's comparison.

usage: ezdxf_write.py COUNT OUT.dxf
"""
import math
import sys
import time

import ezdxf

n, out = int(sys.argv[1]), sys.argv[2]
t0 = time.perf_counter()
doc = ezdxf.new("R12")
msp = doc.modelspace()
for i in range(n):
    x = i * 0.001
    if i % 3 == 2:
        # The arc the benchmark adds: centre (x, 5), radius 1 + (i % 7) / 10,
        # from (i % 360) degrees, sweeping 1 radian.
        msp.add_arc((x, 5, 0), 1 + (i % 7) / 10, i % 360, (i % 360) + math.degrees(1.0))
    else:
        msp.add_line((x, 0, 0), (x + 1, 2, 0))
doc.saveas(out)
print("%.6f" % (time.perf_counter() - t0))
