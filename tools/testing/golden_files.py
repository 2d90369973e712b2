"""The command line every golden-file script shares: `--check DIR` compares
the committed files in DIR with the texts the script computes (exit 1 and a
diff when one differs), `--write DIR` writes them.

A script gives `run` its arguments, its usage text and a function that
computes {file name: text}; it finds this module from its own place in the
tree (see `import_beside`)."""
import difflib
import os
import sys


def run(argv, usage, compute):
    if len(argv) != 3 or argv[1] not in ("--check", "--write"):
        print(usage)
        return 2
    files = compute()
    bad = 0
    for name, text in files.items():
        path = os.path.join(argv[2], name)
        if argv[1] == "--write":
            with open(path, "w", newline="\n") as f:
                f.write(text)
            continue
        try:
            with open(path, newline="") as f:
                have = f.read()
        except OSError as error:
            print("%s: %s" % (name, error))
            bad += 1
            continue
        if have != text:
            bad += 1
            print("%s differs from the computed text:" % name)
            sys.stdout.writelines(difflib.unified_diff(have.splitlines(True), text.splitlines(True),
                                                       "committed/" + name, "computed/" + name))
    if argv[1] == "--check":
        print("%d of %d files differ" % (bad, len(files)) if bad else "%d files match" % len(files))
    return 1 if bad else 0
