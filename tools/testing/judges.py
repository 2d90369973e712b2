"""Helpers the outside-reader checks share: a failure list, the host run
with its own settings root, Open CASCADE's DRAW run in batch mode, ezdxf's
audit, entity counts and exploded inserts, the public drawings of
librecad-data, and a grid that asks whether a point lies near a segment.

A check script imports it through PYTHONPATH (its CMake test puts
tools/testing there) and keeps what it judges to itself."""
import math
import os
import subprocess

failures = []


def check(cond, what):
    """Records a failure (and prints it) unless cond holds; gives cond."""
    if not cond:
        failures.append(what)
        print("FAIL:", what)
    return cond


def host_runner(host, root, temp=None):
    """A function that runs the host program under the settings root `root`
    (its win.ini written afresh each run, UNITS set when asked) and gives
    (return code, stdout, stderr)."""
    def run(*args, units=None):
        with open(os.path.join(root, "win.ini"), "w") as f:
            if units is not None:
                f.write("[Morvalen]\nUNITS=%s\n" % units)
        env = dict(os.environ, KORVEN_ROOT=root)
        if temp is not None:
            env["TEMP"] = temp
            os.makedirs(temp, exist_ok=True)
        p = subprocess.run([host, *args], capture_output=True, text=True, timeout=120, env=env)
        return p.returncode, p.stdout, p.stderr
    return run


def draw_plugins(work):
    """A folder of unversioned links to Open CASCADE's libraries: DRAW loads
    its plug-ins by those names, which only the -dev package installs."""
    lib = os.path.join(work, "lib")
    os.makedirs(lib, exist_ok=True)
    for folder in ("/usr/lib/x86_64-linux-gnu", "/usr/lib"):
        if not os.path.isdir(folder):
            continue
        for name in os.listdir(folder):
            if name.startswith("libTK") and name.count(".so.") == 1 and name.endswith(".7"):
                link = os.path.join(lib, name[:name.index(".so.") + 3])
                if not os.path.lexists(link):
                    os.symlink(os.path.join(folder, name), link)
    return lib


def draw(work, script, exe="occt-draw-7.6", load="MODELING DATAEXCHANGE"):
    """DRAW's standard output for a Tcl script run in batch mode, with the
    plug-ins `load` loaded first."""
    path = os.path.join(work, "run.tcl")
    with open(path, "w") as f:
        f.write("pload " + load + "\n" + script + "\nexit\n")
    env = dict(os.environ, LD_LIBRARY_PATH=draw_plugins(work))
    p = subprocess.run([exe, "-b", "-f", path], capture_output=True, text=True, timeout=300, env=env)
    return p.stdout


def listed_types(line, types):
    """Adds a `listtypes` row ("count type form ...") to types; gives False
    for any other line."""
    w = line.split()
    if len(w) >= 3 and w[0].isdigit() and w[1].isdigit() and w[2].isdigit():
        types[int(w[1])] = types.get(int(w[1]), 0) + int(w[0])
        return True
    return False


def audit(path, fixes_allowed=None, name=None):
    """The drawing ezdxf reads from path, after its audit found no error;
    with fixes_allowed, also no fix but those whose message holds one of
    its (lower-case) texts. A failure names the drawing `name` (else the
    path)."""
    import ezdxf  # here, so that the checks that read no DXF do without it

    name = name or path
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    check(not auditor.has_errors, f"{name}: ezdxf audit errors {[str(e.message) for e in auditor.errors]}")
    if fixes_allowed is not None:
        others = [str(f.message) for f in auditor.fixes
                  if not any(t in str(f.message).lower() for t in fixes_allowed)]
        check(not others, f"{name}: ezdxf fixes {others}")
    return doc


def counts(doc):
    """Model space entities by DXF type."""
    c = {}
    for e in doc.modelspace():
        c[e.dxftype()] = c.get(e.dxftype(), 0) + 1
    return c


def librecad_drawings():
    """Every DXF of librecad-data, in a stable order."""
    drawings = []
    for folder, _, files in os.walk("/usr/share/librecad"):
        drawings += [os.path.join(folder, f) for f in sorted(files) if f.lower().endswith(".dxf")]
    return drawings


def exploded(entities):
    """The entities with every insert (and its array cells) replaced by
    what ezdxf expands it into, nested inserts too."""
    for e in entities:
        if e.dxftype() == "INSERT":
            for cell in e.multi_insert():
                yield from exploded(cell.virtual_entities())
        else:
            yield e


def seg_distance(p, a, b):
    """The distance of point p from the segment a-b."""
    dx, dy = b[0] - a[0], b[1] - a[1]
    l2 = dx * dx + dy * dy
    t = 0.0 if l2 == 0 else max(0.0, min(1.0, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / l2))
    return math.hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dy)


class Grid:
    """Segments ((x0, y0), (x1, y1)) bucketed by cell, for asking whether a
    point lies within a tolerance of any of them."""

    def __init__(self, segs, cell=1.0):
        self.cell, self.cells = cell, {}
        for a, b in segs:
            for i in range(int(math.floor(min(a[0], b[0]) / cell)), int(math.floor(max(a[0], b[0]) / cell)) + 1):
                for j in range(int(math.floor(min(a[1], b[1]) / cell)), int(math.floor(max(a[1], b[1]) / cell)) + 1):
                    self.cells.setdefault((i, j), []).append((a, b))

    def near(self, p, tol):
        i, j = int(math.floor(p[0] / self.cell)), int(math.floor(p[1] / self.cell))
        reach = max(1, int(math.ceil(tol / self.cell)))
        for di in range(-reach, reach + 1):
            for dj in range(-reach, reach + 1):
                for a, b in self.cells.get((i + di, j + dj), ()):
                    if seg_distance(p, a, b) <= tol:
                        return True
        return False


def share(items, part):
    """The items one run judges: all of them when `part` is empty; with
    "K/N" every N-th one of the sorted items from the K-th on, so that N
    runs side by side (N CTest tests) judge the whole list between them."""
    if not part:
        return list(items)
    k, n = (int(w) for w in part.split("/"))
    if not 1 <= k <= n:
        raise ValueError(f"no share {part}")
    return sorted(items)[k - 1::n]
