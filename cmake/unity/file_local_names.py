#!/usr/bin/env python3
"""Which sources of a unity-batched target share a batch.

Sources batched into one translation unit share their file-local names:
names in anonymous namespaces, `static` and namespace-scope `const` and
`constexpr` objects and functions, namespace aliases, macros. Two sources
of one target that define the same such name cannot share a batch. Walking
a target's sources in order, each goes into the first of the target's
batches (those its sources already belong to, and those it opened) that
has room (BATCH of its sources at most) and none of its names, or opens a
batch of its own; a batch left with one source is no batch, its source is
compiled alone.

The scan reads the source text, not a parse: it may see a clash that is
not one (the two sources go into different batches, which costs a little
time, nothing else) and misses names it cannot see (a compile error in the
batch, mended by a distinct name or SKIP_UNITY_BUILD_INCLUSION).

A source's batch is a property of the source in its folder, not of a
target: a source that several targets of one folder compile (a replay
main, a shared fixture) has one batch in all of them, and the sources of
those targets may join it. So a batch is kept free of clashes among all
its sources in the folder, and holds at most BATCH of the sources of any
one target; it is named after the target that opened it.

Usage: file_local_names.py LIST BATCH OUT
LIST holds one target a line: name, a tab, its folder, a tab, its sources
separated by ';'. OUT gets a line for each batched source: its folder, a
tab, its path, a tab, the name of its batch.
"""
import re
import sys

_DECL = re.compile(
    r'^\s*(?:template\s*<[^;{]*>\s*)?'
    r'(?:(?:static|constexpr|const|inline|thread_local|extern|unsigned|signed|volatile|mutable)\s+)*'
    r'([A-Za-z_][\w:]*(?:\s*<[^;{=]*>)?[\s*&]+(?:const\s+)?[*&\s]*)'
    r'([A-Za-z_]\w*)\s*(\[[^\]]*\]\s*)*(=|\{|\(|;|\[)')
_TYPE = re.compile(r'^\s*(?:class|struct|enum(?:\s+class)?|union)\s+([A-Za-z_]\w*)\s*(?:final\s*)?(?::[^;{]*)?\{')
_ALIAS = re.compile(r'^\s*using\s+([A-Za-z_]\w*)\s*=')
_TYPEDEF = re.compile(r'^\s*typedef\s.*?([A-Za-z_]\w*)\s*;')
_DEFINE = re.compile(r'#\s*define\s+([A-Za-z_]\w*)')
_NAMESPACE_ALIAS = re.compile(r'^\s*namespace\s+([A-Za-z_]\w*)\s*=')
_BRACES = re.compile(r'namespace\s*(\w*(?:::\w+)*)\s*\{|\{|\}')
_NOT_A_TYPE = {'return', 'else', 'new', 'delete', 'case', 'goto', 'throw', 'co_return', 'operator',
               'namespace', 'using', 'typedef', 'friend', 'public', 'private', 'protected', 'if',
               'for', 'while', 'switch', 'do', 'sizeof', 'decltype'}


def _strip(s):
    """The text without comments, string and character literals; lines kept."""
    out = []
    i, n = 0, len(s)
    while i < n:
        c = s[i]
        if s.startswith('//', i):
            j = s.find('\n', i)
            i = n if j < 0 else j
            continue
        if s.startswith('/*', i):
            j = s.find('*/', i + 2)
            end = n if j < 0 else j + 2
            out.append('\n' * s.count('\n', i, end))
            i = end
            continue
        if s.startswith('R"', i):
            m = re.match(r'R"([^(\s]*)\(', s[i:i + 20])
            if m:
                j = s.find(')' + m.group(1) + '"', i)
                end = n if j < 0 else j + len(m.group(1)) + 2
                out.append('""' + '\n' * s.count('\n', i, end))
                i = end
                continue
        if c == '"' or (c == "'" and not (i > 0 and s[i - 1].isalnum())):
            j = i + 1
            while j < n and s[j] != c and s[j] != '\n':
                j += 2 if s[j] == '\\' else 1
            out.append(c + c)
            i = j + 1
            continue
        out.append(c)
        i += 1
    return ''.join(out)


def file_local_names(text):
    names = set()
    stack = []  # 'ns', 'anon' or 'other' for each open brace
    for line in _strip(text).split('\n'):
        st = line.strip()
        at_file_scope = all(x != 'other' for x in stack)
        if st.startswith('#'):
            m = _DEFINE.match(st)
            if m and at_file_scope:
                names.add('#' + m.group(1))
            continue
        if at_file_scope and st:
            anon = 'anon' in stack
            m = _NAMESPACE_ALIAS.match(line)
            if m:
                names.add(m.group(1))
            for pattern in (_TYPE, _ALIAS, _TYPEDEF):
                m = pattern.match(line)
                if m and anon:
                    names.add(m.group(1))
            m = _DECL.match(line)
            if (m and m.group(1).split()[0] not in _NOT_A_TYPE and m.group(2) not in _NOT_A_TYPE
                    and not st.startswith(('return', 'using', 'namespace', 'typedef', 'friend'))):
                first = st.split()[0]
                if anon or first in ('static', 'constexpr', 'const') or (
                        first == 'inline' and 'constexpr' in st.split()[:3]):
                    names.add(m.group(2))
                    # int kA = 1, kB = 2;
                    names.update(re.findall(r',\s*([A-Za-z_]\w*)\s*=', line))
        for m in _BRACES.finditer(line):
            token = m.group(0)
            if token.startswith('namespace'):
                stack.append('ns' if m.group(1) else 'anon')
            elif token == '{':
                stack.append('other')
            elif stack:
                stack.pop()
    return names


def batches(targets, size, names_of):
    """{(folder, path): batch name} for the sources of `targets` (name,
    folder, sources) that share a batch, and how many sources are alone
    for their names; the sources not named are compiled alone."""
    label_of = {}  # (folder, path) -> its batch
    batch_names = {}  # (folder, batch) -> the file-local names of all its sources
    batch_size = {}  # (folder, batch) -> how many sources it holds, in every target
    for target, folder, sources in targets:
        here = {}  # batch -> its sources in this target, in the order met
        for src in sources:
            batch = label_of.get((folder, src))
            if batch is not None:
                here[batch] = here.get(batch, 0) + 1
        made = 0
        for src in sources:
            key = (folder, src)
            if key in label_of:
                continue
            names = names_of(src)
            for batch, count in here.items():
                if count < size and not names & batch_names[(folder, batch)]:
                    break
            else:
                batch = '%s_%d' % (target, made)
                made += 1
                batch_names[(folder, batch)] = set()
                batch_size[(folder, batch)] = 0
                here[batch] = 0
            label_of[key] = batch
            here[batch] += 1
            batch_names[(folder, batch)] |= names
            batch_size[(folder, batch)] += 1
    grouped = {key: batch for key, batch in label_of.items() if batch_size[(key[0], batch)] > 1}
    alone = 0
    for target, folder, sources in targets:
        if len(sources) > 1:
            alone += sum(1 for src in sources if (folder, src) not in grouped)
    return grouped, alone


def main(list_path, size, out_path):
    targets = []
    with open(list_path, encoding='utf-8') as f:
        for line in f:
            fields = line.rstrip('\n').split('\t')
            if len(fields) == 3:
                targets.append((fields[0], fields[1], list(filter(None, fields[2].split(';')))))
    cache = {}

    def names_of(src):
        if src not in cache:
            try:
                with open(src, encoding='utf-8', errors='replace') as s:
                    cache[src] = file_local_names(s.read())
            except OSError:  # generated later: nothing to clash with yet
                cache[src] = set()
        return cache[src]

    grouped, clashing = batches(targets, max(1, size), names_of)
    print('%d sources in %d batches, %d compiled alone for their file-local names'
          % (len(grouped), len(set(grouped.values())), clashing))
    with open(out_path, 'w', encoding='utf-8') as f:
        f.write(''.join('%s\t%s\t%s\n' % (folder, src, name) for (folder, src), name in grouped.items()))


if __name__ == '__main__':
    main(sys.argv[1], int(sys.argv[2]), sys.argv[3])
