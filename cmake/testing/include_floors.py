#!/usr/bin/env python3
"""Dependencies run down the floors: no folder includes a header of a floor
above its own.

    include_floors.py SOURCE_ROOT      check the tree; list every upward include
    include_floors.py --self-test ROOT the check itself: a copy of the tree's
                                       sources with one upward include planted
                                       fails and names it, and only it

Every `#include "..."` of every C and C++ file under the floors' folders is
read (tests, benchmarks and private helpers too). An include is judged by the
first folder of its path from the top of the tree; a path that names none of
the floors' folders (a system or generated header, the fuzz harness's
support, a name relative to the including file) is not a floor's and is
not judged. The floor order is the one in docs/ARCHITECTURE.md; keep both
the same.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

# From the ground up; a folder may include its own floor and those below.
FLOORS = [
    ("platform", ["platform"]),
    ("libraries", ["lib", "geomlibs", "nesting", "runtime", "schedule", "jobdb",
                   "materials", "reports", "tooling"]),
    ("exchange", ["exchange"]),
    ("apps", ["apps"]),
    ("tools", ["tools"]),
]

# Upward includes let through, as "including/file.cpp: included/header.h".
# Empty: a new one is a fault to mend, not to list.
ALLOWED = []

SOURCE_SUFFIXES = (".h", ".hh", ".hpp", ".c", ".cc", ".cpp", ".cxx", ".inl", ".ipp")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def floor_of_folder():
    level = {}
    for rank, (_, folders) in enumerate(FLOORS):
        for folder in folders:
            level[folder] = rank
    return level


def upward_includes(root):
    level = floor_of_folder()
    found = []
    for top in sorted(level):
        base = os.path.join(root, top)
        if not os.path.isdir(base):
            continue
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames[:] = sorted(d for d in dirnames if not d.startswith("."))
            for name in sorted(filenames):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = m.group(1)
                        first = target.split("/", 1)[0]
                        if first not in level or "/" not in target:
                            continue
                        if level[first] > level[top]:
                            if f"{rel}: {target}" in ALLOWED:
                                continue
                            found.append((rel, number, target, FLOORS[level[top]][0],
                                          FLOORS[level[first]][0]))
    return found


def check(root):
    found = upward_includes(root)
    for rel, number, target, own, above in found:
        print(f"{rel}:{number}: includes {target}: the {above} floor stands above {own}")
    if found:
        order = " < ".join(name for name, _ in FLOORS)
        print(f"{len(found)} upward include(s); the floors from the ground: {order}")
        return 1
    print("no upward include")
    return 0


def self_test(root):
    failures = []
    with tempfile.TemporaryDirectory(prefix="include-floors-") as work:
        copy = os.path.join(work, "tree")
        for top in floor_of_folder():
            base = os.path.join(root, top)
            if os.path.isdir(base):
                shutil.copytree(base, os.path.join(copy, top),
                                ignore=lambda d, names: [n for n in names if n.startswith(".")
                                                         or (os.path.isfile(os.path.join(d, n))
                                                             and not n.endswith(SOURCE_SUFFIXES))])
        me = os.path.abspath(__file__)

        def run():
            r = subprocess.run([sys.executable, me, copy], capture_output=True, text=True)
            return r.returncode, r.stdout

        # What the copy reports as it is (the tree's own check judges that);
        # each plant must add its include and nothing else.
        code, out = run()
        before = {l for l in out.splitlines() if ": includes " in l}

        # One include per kind of step up: a library of a program's header,
        # the platform of the host's, an exchange library of a program's.
        plants = [
            ("lib/geometry/PlantedUpward.cpp", '#include "apps/sheetsolver/model/ModelDb.h"\n', "apps"),
            ("platform/core/PlantedUpward.h", '  #  include "tools/host/Command.h"\n', "tools"),
            ("exchange/PlantedUpward.cpp", '#include "apps/outwriter/ui/MainWindow.h"\n', "apps"),
        ]
        for rel, text, above in plants:
            path = os.path.join(copy, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write("// planted\n" + text)
            code, out = run()
            os.remove(path)
            if code == 0:
                failures.append(f"the planted include of {rel} passes")
            else:
                added = {l for l in out.splitlines() if ": includes " in l} - before
                if len(added) != 1 or not next(iter(added)).startswith(f"{rel}:2: includes ") \
                        or f"the {above} floor" not in next(iter(added)):
                    failures.append(f"the planted include of {rel} is not the one named:\n{out}")

        # Same floor, a floor below, and names outside the floors pass.
        fine = os.path.join(copy, "exchange/PlantedFine.cpp")
        with open(fine, "w") as f:
            f.write('#include "exchange/cadreader/x.h"\n#include "lib/geometry/x.h"\n'
                    '#include "platform/core/x.h"\n#include "fuzz/FuzzSupport.h"\n'
                    '#include "detail/x.h"\n#include "x.h"\n')
        code, out = run()
        if {l for l in out.splitlines() if ": includes " in l} != before:
            failures.append("includes of the same floor or below are reported:\n" + out)

    for f in failures:
        print("FAIL:", f)
    print("self-test:", "failed" if failures else "passed")
    return 1 if failures else 0


def main(argv):
    if len(argv) == 3 and argv[1] == "--self-test":
        return self_test(argv[2])
    if len(argv) == 2:
        return check(argv[1])
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
