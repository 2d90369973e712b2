#!/usr/bin/env python3
"""The test bundles of a build tree, judged by what their tests run.

usage: bundles_check.py BUILD_DIR [CTEST]

Every CTest test made by suite_test runs a bundle with --suite_sources. For
each bundle: the tests its CTest entries choose, taken together, are every
test it holds (a test whose TEST macro stands outside the sources its test
lists would otherwise be run by nobody); no entry chooses none; a test is
chosen by two entries only when they share its source. The bundle's main
refuses sources that hold no test, and leaves a filter the caller gives as
it is.
"""
import collections
import json
import os
import subprocess
import sys

SOURCES_FLAG = "--suite_sources="


def listed(cmd, cwd, env):
    """The tests `cmd --gtest_list_tests` names, as Suite.Name."""
    out = subprocess.run(cmd + ["--gtest_list_tests"], cwd=cwd, env=env, capture_output=True, text=True,
                         timeout=120)
    if out.returncode != 0:
        raise RuntimeError(f"{' '.join(cmd)} --gtest_list_tests: exit {out.returncode}\n{out.stderr}")
    names, suite = set(), None
    for line in out.stdout.splitlines():
        if not line.strip() or line.startswith("Note:"):
            continue
        if not line.startswith(" "):
            suite = line.split()[0]
        else:
            names.add(suite + line.split()[0])
    return names


def main():
    build = os.path.abspath(sys.argv[1])
    ctest = sys.argv[2] if len(sys.argv) > 2 else "ctest"
    shown = subprocess.run([ctest, "--show-only=json-v1"], cwd=build, capture_output=True, text=True,
                           check=True)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", ASAN_OPTIONS="detect_leaks=0")
    bundles = collections.defaultdict(list)
    for test in json.loads(shown.stdout)["tests"]:
        cmd = test.get("command") or []
        flags = [a for a in cmd if a.startswith(SOURCES_FLAG)]
        if not flags:
            continue
        props = {p["name"]: p["value"] for p in test.get("properties", [])}
        sources = flags[0][len(SOURCES_FLAG):].split(",")
        bundles[cmd[0]].append((test["name"], cmd, props.get("WORKING_DIRECTORY", build), sources))

    faults = []
    for exe, members in sorted(bundles.items()):
        if not os.path.exists(exe):
            continue  # not built in this tree (the release tree builds the road tests' only)
        cwd = members[0][2]
        whole = listed([exe], cwd, env)
        chosen = collections.defaultdict(list)
        for name, cmd, wd, sources in members:
            try:
                mine = listed(cmd, wd, env)
            except RuntimeError as e:
                faults.append(f"{name}: {e}")
                continue
            if not mine:
                faults.append(f"{name}: chooses no test of {exe}")
            for t in mine:
                chosen[t].append((name, set(sources)))
        for t in sorted(whole - set(chosen)):
            faults.append(f"{os.path.basename(exe)}: {t} is run by none of its tests")
        for t, by in chosen.items():
            for (a, sa), (b, sb) in zip(by, by[1:]):
                if not sa & sb:
                    faults.append(f"{t} is run by both {a} and {b}, which share no source")

    # The main itself, on the first bundle built: sources holding no test are
    # refused; a caller's own filter is kept.
    for exe, members in sorted(bundles.items()):
        if not os.path.exists(exe):
            continue
        name, cmd, wd, sources = members[0]
        out = subprocess.run([exe, SOURCES_FLAG + "no/such/Source.cpp", "--gtest_list_tests"], cwd=wd,
                             env=env, capture_output=True, text=True, timeout=120)
        if out.returncode != 2 or "no test of this executable comes from no/such/Source.cpp" not in out.stderr:
            faults.append(f"{exe} with a source holding no test: exit {out.returncode}, {out.stderr.strip()!r}")
        first = sorted(listed(cmd, wd, env))[0]
        own = listed(cmd[:1] + [SOURCES_FLAG + "no/such/Source.cpp", "--gtest_filter=" + first], wd, env)
        if own != {first}:
            faults.append(f"{exe} with --gtest_filter={first}: ran {sorted(own)}")
        break

    for f in faults:
        print(f)
    print(f"{len(bundles)} executables, {sum(len(m) for m in bundles.values())} tests, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
