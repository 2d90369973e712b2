#!/usr/bin/env python3
"""One folder, one target, one line of the README's Layout.

    layout_check.py SOURCE_ROOT [--cmake CMAKE]   check the tree
    layout_check.py --self-test [--cmake CMAKE]   the check itself, on a small
                                                  project of its own with one
                                                  fault planted at a time

The tree is configured once into a scratch folder with CMake's file API
(codemodel v2), so the check sees the targets as CMake does: each target's
folder (the one whose CMakeLists.txt makes it), its sources and the targets
it depends on. It fails when

- a folder with a CMakeLists.txt has no line in the README's Layout (the list
  items under "## Layout" name their folder first, in backquotes);
- a Layout line names a folder that does not exist;
- a library or program lists a source outside its folder, or inside a
  sub-folder that has a CMakeLists.txt of its own (another folder's code);
  test, benchmark and fuzz executables (a source of theirs under `tests/`,
  `bench/`, `testing/` or `fuzz/`) may share a fixture or a driver of
  another folder's tests;
- a file includes a header of a target its own target does not link.

There is no list of faults let through: a fault is mended, not listed.

A header belongs to the libraries that compile a source in its folder (or,
without one, in the nearest folder above it up to its CMakeLists.txt), and
to each header-only interface library that lists it (an INTERFACE library
with the header as a source: CMake's file API reports such a target with
its sources, and the targets that link it depend on it). Code that needs
only the declarations of a module the program loads by name links the
module's interface library, never the module itself. Headers under
`tests/`, `bench/` and `testing/` are test support and belong to no
library. A header in a folder of several libraries may include what any of
them links. A target "links" a library when the library is among the targets
it depends on, directly or through others; an object library's files belong
to the targets that take its objects too. Sources made in the build tree and
includes that name no file of the tree (system headers, generated ones) are
not judged.
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

SOURCE_SUFFIXES = (".h", ".hh", ".hpp", ".c", ".cc", ".cpp", ".cxx", ".inl", ".ipp")
HEADER_SUFFIXES = (".h", ".hh", ".hpp", ".inl", ".ipp")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
LAYOUT_ITEM = re.compile(r"^\s*[-*]\s+`([^`]+)`")
JUDGED_TYPES = ("EXECUTABLE", "STATIC_LIBRARY", "SHARED_LIBRARY", "MODULE_LIBRARY", "OBJECT_LIBRARY")
PLACED_TYPES = JUDGED_TYPES + ("INTERFACE_LIBRARY",)
LIBRARY_TYPES = ("STATIC_LIBRARY", "SHARED_LIBRARY", "MODULE_LIBRARY", "OBJECT_LIBRARY")
SUPPORT_DIRS = ("tests", "bench", "testing")


def skipped_dir(rel, name):
    """Folders that are not the tree's own: build trees at the top, hidden ones."""
    return name.startswith(".") or (rel == "" and name.startswith("build"))


def cmake_folders(root):
    found = set()
    for dirpath, dirnames, filenames in os.walk(root):
        rel = os.path.relpath(dirpath, root).replace(os.sep, "/")
        rel = "" if rel == "." else rel
        dirnames[:] = sorted(d for d in dirnames if not skipped_dir(rel, d))
        if "CMakeLists.txt" in filenames and rel:
            found.add(rel)
    return found


def layout_folders(root):
    """The folders the README's Layout names, each with its line number."""
    named = []
    inside = False
    with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if line.startswith("## "):
                inside = line.strip() == "## Layout"
                continue
            if not inside:
                continue
            m = LAYOUT_ITEM.match(line)
            if m:
                named.append((m.group(1).rstrip("/"), number))
    return named


def layout_faults(root):
    faults = []
    named = layout_folders(root)
    names = {n for n, _ in named}
    for folder in sorted(cmake_folders(root) - names):
        faults.append(f"{folder}/CMakeLists.txt: the folder has no line in the README's Layout")
    for folder, number in named:
        if not os.path.isdir(os.path.join(root, folder)):
            faults.append(f"README.md:{number}: the Layout names {folder}/, which does not exist")
    return faults


def configure(root, cmake, work):
    """The tree's code model, from a scratch configuration with the file API."""
    build = os.path.join(work, "model")
    query = os.path.join(build, ".cmake", "api", "v1", "query")
    os.makedirs(query, exist_ok=True)
    open(os.path.join(query, "codemodel-v2"), "w").close()
    args = [cmake, "-S", root, "-B", build, "-DCMAKE_BUILD_TYPE=Debug", "-DSUITE_TESTS=ON", "-DSUITE_BENCH=ON"]
    if shutil.which("ninja"):
        args += ["-G", "Ninja"]
    r = subprocess.run(args, capture_output=True, text=True)
    if r.returncode != 0:
        raise RuntimeError("cmake could not configure the tree:\n" + r.stdout[-3000:] + r.stderr[-3000:])
    reply = os.path.join(build, ".cmake", "api", "v1", "reply")
    index = sorted(n for n in os.listdir(reply) if n.startswith("index-"))[-1]
    with open(os.path.join(reply, index)) as f:
        codemodel = next(o for o in json.load(f)["objects"] if o["kind"] == "codemodel")
    with open(os.path.join(reply, codemodel["jsonFile"])) as f:
        model = json.load(f)
    targets = {}
    for t in model["configurations"][0]["targets"]:
        with open(os.path.join(reply, t["jsonFile"])) as f:
            targets[t["id"]] = json.load(f)
    return targets


def inside(path, folder):
    return folder == "" or path == folder or path.startswith(folder + "/")


def owning_folder(path, folders):
    """The innermost folder with a CMakeLists.txt that holds `path`."""
    best = ""
    for folder in folders:
        if inside(path, folder) and len(folder) > len(best):
            best = folder
    return best


def is_support(rel):
    return any(part in SUPPORT_DIRS for part in rel.split("/")[:-1])


def model_faults(root, targets):
    folders = cmake_folders(root)
    by_name = {}
    sources = {}    # target id -> its sources in the tree, relative to the top
    embedded = {}   # object library name -> targets that take its objects
    for tid, t in targets.items():
        by_name[t["name"]] = tid
    for tid, t in targets.items():
        own = []
        for s in t.get("sources", []):
            path = s["path"]
            m = re.search(r"CMakeFiles/([^/]+)\.dir/", path)
            if path.endswith(".o") and m and m.group(1) in by_name:
                embedded.setdefault(m.group(1), set()).add(tid)
                continue
            if s.get("isGenerated") or os.path.isabs(path) or path.startswith(".."):
                continue
            own.append(path)
        sources[tid] = own

    def is_test(tid):
        return any(is_support(p) or p.startswith("fuzz/") for p in sources[tid])

    faults = []
    for tid, t in sorted(targets.items(), key=lambda kv: kv[1]["name"]):
        if t["type"] not in PLACED_TYPES or is_test(tid):
            continue
        folder = t["paths"]["source"]
        folder = "" if folder == "." else folder
        for path in sources[tid]:
            if not inside(path, folder) or owning_folder(path, folders) != folder:
                faults.append(f"{folder or '.'}/CMakeLists.txt: target {t['name']} lists {path}, "
                              f"outside its folder")

    # Who may include whom.
    closure = {}

    def reach(tid):
        if tid not in closure:
            closure[tid] = set()
            todo = [d["id"] for d in targets[tid].get("dependencies", [])]
            while todo:
                d = todo.pop()
                if d in closure[tid] or d not in targets:
                    continue
                closure[tid].add(d)
                todo.extend(x["id"] for x in targets[d].get("dependencies", []))
        return closure[tid]

    owners_of_dir = {}
    for tid, t in targets.items():
        if t["type"] not in LIBRARY_TYPES:
            continue
        for path in sources[tid]:
            if not is_support(path):
                owners_of_dir.setdefault(os.path.dirname(path), set()).add(tid)

    interfaces_of = {}  # header -> the interface libraries that list it
    for tid, t in targets.items():
        if t["type"] == "INTERFACE_LIBRARY":
            for path in sources[tid]:
                if path.endswith(HEADER_SUFFIXES):
                    interfaces_of.setdefault(path, set()).add(tid)

    def owners(header):
        folder = owning_folder(header, folders)
        d = os.path.dirname(header)
        while True:
            if d in owners_of_dir:
                return owners_of_dir[d] | interfaces_of.get(header, set())
            if d == folder or not d:
                return set(interfaces_of.get(header, set()))
            d = os.path.dirname(d)

    def allowed(tid):
        mine = {tid} | reach(tid)
        for host in embedded.get(targets[tid]["name"], ()):
            mine |= {host} | reach(host)
        return mine

    # A listed source is judged for each target that compiles it; a header
    # for the libraries of its folder together.
    judged = {}  # file -> groups of targets, each group judged as one
    for tid, t in targets.items():
        if t["type"] not in JUDGED_TYPES:
            continue
        for path in sources[tid]:
            judged.setdefault(path, []).append(frozenset([tid]))
    for d, tids in owners_of_dir.items():
        full = os.path.join(root, d)
        for name in os.listdir(full):
            path = f"{d}/{name}" if d else name
            if name.endswith(HEADER_SUFFIXES) and not any(g == frozenset(tids) for g in judged.get(path, [])):
                judged.setdefault(path, []).append(frozenset(tids))

    for path in sorted(judged):
        full = os.path.join(root, path)
        if not path.endswith(SOURCE_SUFFIXES) or not os.path.isfile(full):
            continue
        with open(full, encoding="utf-8", errors="replace") as f:
            lines = f.readlines()
        for number, line in enumerate(lines, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            name = m.group(1)
            if os.path.isfile(os.path.join(root, name)):
                header = os.path.normpath(name).replace(os.sep, "/")
            elif os.path.isfile(os.path.join(os.path.dirname(full), name)):
                header = os.path.relpath(os.path.join(os.path.dirname(full), name), root).replace(os.sep, "/")
            else:
                continue
            if is_support(header):
                continue
            theirs = owners(header)
            if not theirs:
                continue
            for group in sorted(judged[path], key=lambda g: sorted(targets[t]["name"] for t in g)):
                if theirs & group or any(theirs & allowed(tid) for tid in group):
                    continue
                libs = ", ".join(sorted(targets[o]["name"] for o in theirs))
                mine = " or ".join(sorted(targets[t]["name"] for t in group))
                faults.append(f"{path}:{number}: includes {name} of {libs}, which target {mine} does not link")
    return faults


def check(root, cmake):
    faults = layout_faults(root)
    with tempfile.TemporaryDirectory(prefix="layout-check-") as work:
        faults += model_faults(root, configure(root, cmake, work))
    for f in faults:
        print(f)
    if faults:
        print(f"{len(faults)} layout fault(s)")
        return 1
    print("every folder in the Layout, every target's sources in its folder, every include linked")
    return 0


# The self-test's project: a library, a program that links it, a second
# library it does not link but whose header-only interface it does, and the
# README that names all three folders.
SMALL_PROJECT = {
    "CMakeLists.txt": "cmake_minimum_required(VERSION 3.25)\nproject(small CXX)\n"
                      "add_subdirectory(base)\nadd_subdirectory(other)\nadd_subdirectory(prog)\n",
    "base/CMakeLists.txt": "add_library(base STATIC Base.cpp)\n"
                           "target_include_directories(base PUBLIC ${PROJECT_SOURCE_DIR})\n",
    "base/Base.h": "int Base();\n",
    "base/Base.cpp": '#include "base/Base.h"\nint Base() { return 1; }\n',
    "base/tests/Support.h": "int Support();\n",
    "other/CMakeLists.txt": "add_library(other STATIC Other.cpp)\n"
                            "target_include_directories(other PUBLIC ${PROJECT_SOURCE_DIR})\n"
                            "add_library(other_api INTERFACE OtherApi.h)\n"
                            "target_include_directories(other_api INTERFACE ${PROJECT_SOURCE_DIR})\n",
    "other/Other.h": "int Other();\n",
    "other/OtherApi.h": "using OtherFn = int (*)();\n",
    "other/Other.cpp": '#include "other/Other.h"\n#include "other/OtherApi.h"\nint Other() { return 2; }\n',
    "prog/CMakeLists.txt": "add_executable(prog Main.cpp)\ntarget_link_libraries(prog PRIVATE base other_api)\n",
    "prog/Main.cpp": '#include "base/Base.h"\n#include "other/OtherApi.h"\n#include "base/tests/Support.h"\n'
                     '#include <vector>\n#include "Missing.h"\nint main() { return Base(); }\n',
    "README.md": "# small\n\n## Layout\n\n- `base/` the base library, target `base`\n"
                 "- `other/` another library, target `other`\n- `prog/` the program, target `prog`\n\n"
                 "## Else\n\n- `nowhere/` not a Layout line\n",
}


def self_test(cmake):
    failures = []
    me = os.path.abspath(__file__)
    with tempfile.TemporaryDirectory(prefix="layout-check-self-") as work:
        tree = os.path.join(work, "tree")

        def write(rel, text):
            path = os.path.join(tree, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)

        def run():
            r = subprocess.run([sys.executable, me, tree, "--cmake", cmake], capture_output=True, text=True)
            return r.returncode, [l for l in r.stdout.splitlines() if not l.endswith("fault(s)")]

        for rel, text in SMALL_PROJECT.items():
            write(rel, text)
        code, out = run()
        if code != 0:
            failures.append("the small project without a plant fails:\n" + "\n".join(out))

        # Each plant, made on the clean project and taken back, must be the
        # one fault reported.
        plants = [
            ("a folder without a Layout line",
             lambda: write("extra/CMakeLists.txt", "add_library(extra STATIC Extra.cpp)\n")
             or write("extra/Extra.cpp", "int Extra() { return 3; }\n")
             or write("CMakeLists.txt", SMALL_PROJECT["CMakeLists.txt"] + "add_subdirectory(extra)\n"),
             "extra/CMakeLists.txt: the folder has no line in the README's Layout"),
            ("a Layout line of a missing folder",
             lambda: write("README.md", SMALL_PROJECT["README.md"].replace(
                 "## Else", "- `gone/` a folder taken away\n\n## Else")),
             "README.md:9: the Layout names gone/, which does not exist"),
            ("a source outside its folder",
             lambda: write("other/Spare.cpp", "int Spare() { return 4; }\n")
             or write("prog/CMakeLists.txt", SMALL_PROJECT["prog/CMakeLists.txt"].replace(
                 "Main.cpp", "Main.cpp ../other/Spare.cpp")),
             "prog/CMakeLists.txt: target prog lists other/Spare.cpp, outside its folder"),
            # Linking the interface opens its own headers, not the folder's.
            ("an include of a library not linked",
             lambda: write("prog/Main.cpp", '#include "other/Other.h"\n' + SMALL_PROJECT["prog/Main.cpp"]),
             "prog/Main.cpp:1: includes other/Other.h of other, which target prog does not link"),
            ("an include of an interface not linked",
             lambda: write("prog/CMakeLists.txt", SMALL_PROJECT["prog/CMakeLists.txt"].replace(" other_api", "")),
             "prog/Main.cpp:2: includes other/OtherApi.h of other, other_api, which target prog does not link"),
            ("an interface listing a header outside its folder",
             lambda: write("other/CMakeLists.txt", SMALL_PROJECT["other/CMakeLists.txt"].replace(
                 "OtherApi.h)", "OtherApi.h ../base/Base.h)")),
             "other/CMakeLists.txt: target other_api lists base/Base.h, outside its folder"),
        ]
        for what, plant, expected in plants:
            plant()
            code, out = run()
            shutil.rmtree(tree)
            for rel, text in SMALL_PROJECT.items():
                write(rel, text)
            if code == 0:
                failures.append(f"{what} passes")
            elif out != [expected]:
                failures.append(f"{what} is not the one fault named:\n" + "\n".join(out))

    for f in failures:
        print("FAIL:", f)
    print("self-test:", "failed" if failures else "passed")
    return 1 if failures else 0


def main(argv):
    cmake = "cmake"
    if "--cmake" in argv:
        i = argv.index("--cmake")
        cmake = argv[i + 1]
        argv = argv[:i] + argv[i + 2:]
    if len(argv) == 2 and argv[1] == "--self-test":
        return self_test(cmake)
    if len(argv) == 2:
        return check(os.path.abspath(argv[1]), cmake)
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
