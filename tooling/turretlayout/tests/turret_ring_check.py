"""Seeded round turrets through `host turret-layout`: 1-40 stations of
sizes up to the largest, judged by their printed centres alone. No two
stations on rings overlap (centres at least the two half sizes apart,
around each ring's closing gap too), no ring station leaves the turret's
40-unit disc, and a station the rings cannot hold is at the centre.

usage: turret_ring_check.py HOST [CASES [SEED]]"""
import math
import random
import re
import subprocess
import sys

LINE = re.compile(r'station (\d+) radius=(\S+) angle=(\S+) x=(\S+) y=(\S+)')


def main():
    host = sys.argv[1]
    cases = int(sys.argv[2]) if len(sys.argv) > 2 else 150
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 512
    rng = random.Random(seed)
    bad = 0
    for c in range(cases):
        maxs = rng.choice([1, 2, 3.5, 4, 5, 6, 7.25, 8, 10, 12, 0.5, 19.9])
        sizes = [round(rng.choice([maxs, maxs, maxs * rng.uniform(0.2, 1.0), 0.0001]), 4)
                 for _ in range(rng.randint(1, 40))]
        p = subprocess.run([host, 'turret-layout', 'round', repr(maxs)] + [repr(s) for s in sizes],
                           capture_output=True, timeout=60)
        st = [(float(r), float(x), float(y)) for _, r, a, x, y in LINE.findall(p.stdout.decode())]
        notes = []
        if p.returncode != 0 or len(st) != len(sizes):
            notes.append('exit %d, %d stations for %d' % (p.returncode, len(st), len(sizes)))
        else:
            ring = [i for i in range(len(st)) if st[i][0] > 0]
            for i in ring:
                if math.hypot(st[i][1] - 20, st[i][2] - 20) + sizes[i] / 2 > 20 + 1e-3:
                    notes.append('station %d leaves the turret' % (i + 1))
                for j in ring:
                    if j > i and math.hypot(st[i][1] - st[j][1], st[i][2] - st[j][2]) + 1e-3 < (sizes[i] + sizes[j]) / 2:
                        notes.append('stations %d and %d overlap' % (i + 1, j + 1))
            for i in range(len(st)):
                if st[i][0] == 0 and (st[i][1], st[i][2]) != (20, 20):
                    notes.append('station %d of radius 0 is not at the centre' % (i + 1))
        if notes:
            bad += 1
            print('case %d: round %r %s: %s' % (c, maxs, sizes[:6], '; '.join(notes[:4])))
    print('%d round turrets from seed %d, %d with faults' % (cases, seed, bad))
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main())
