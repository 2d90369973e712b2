#!/usr/bin/env python3
"""Which sources of a unity-batched target must be compiled alone.

Sources batched into one translation unit share their file-local names:
names in anonymous namespaces, `static` and namespace-scope `const` and
`constexpr` objects and functions, namespace aliases, macros. Two sources of one target that
define the same such name cannot share a batch. The batches are cut by the
build generator, so this keeps the question simple and independent of
them: walking a target's sources in order, a source is batched only when
none of its file-local names is one of a source batched before it.

The scan reads the source text, not a parse: it may see a clash that is
not one (the source is then compiled alone, which costs time, nothing
else) and misses names it cannot see (a compile error in the batch, mended
by a distinct name or SKIP_UNITY_BUILD_INCLUSION).

Usage: file_local_names.py LIST OUT
LIST holds one target a line: name, a tab, its sources separated by ';'.
OUT gets the sources to compile alone, one a line.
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


def main(list_path, out_path):
    alone = []
    cache = {}
    with open(list_path, encoding='utf-8') as f:
        for line in f:
            if '\t' not in line:
                continue
            _, sources = line.rstrip('\n').split('\t', 1)
            taken = set()
            for src in filter(None, sources.split(';')):
                if src not in cache:
                    try:
                        with open(src, encoding='utf-8', errors='replace') as s:
                            cache[src] = file_local_names(s.read())
                    except OSError:  # generated later: nothing to clash with yet
                        cache[src] = set()
                if cache[src] & taken:
                    alone.append(src)
                else:
                    taken |= cache[src]
    with open(out_path, 'w', encoding='utf-8') as f:
        f.write(''.join(s + '\n' for s in alone))


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2])
