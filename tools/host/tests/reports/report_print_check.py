"""Seeded report templates through the host: each read and written again
(report-resave, decoded by the test's own reader and compared with what a
load and save keep) and printed (report-print, the PDF read back with
poppler's pdfinfo and pdftotext -bbox): a sheet of the report's own paper
for every page, the header and footer lines centred in bands four text
lines deep, every label's first word where its box and alignment put it,
at the size its font asks for.

usage: report_print_check.py HOST CATALOG WORKDIR [CASES [SEED]]
       report_print_check.py HOST CATALOG WORKDIR --file REPORT.rep"""
import copy
import os
import re
import struct
import subprocess
import sys

import repfmt
import rep_gen


def run(args, timeout=60):
    p = subprocess.run(args, capture_output=True, timeout=timeout)
    return p.returncode, p.stdout.decode('latin-1'), p.stderr.decode('latin-1')


def norm_rect(r):
    l, t, rr, b = r
    return (min(l, rr), min(t, b), max(l, rr), max(t, b))


def expected_after_load_save(doc):
    """What a load and a save keep: groups after the shapes and renumbered,
    an empty custom text centred, rectangles normalised, a bitmap's image
    size field filled in and its bits cut to the rows it has."""
    e = copy.deepcopy(doc)
    for p in e['pages']:
        shapes = [s for s in p['shapes'] if s['kind'] != 7]
        groups = [s for s in p['shapes'] if s['kind'] == 7]
        for i, g in enumerate(groups):
            g['index'] = i
        for bnd in (p['header'], p['footer']):
            if not bnd['text']:
                bnd['textpos'] = 1
        for s in shapes + groups:
            if 'rect' in s:
                s['rect'] = norm_rect(s['rect'])
            if s['kind'] == 3:
                hdr = bytearray(s['dib'][:40])
                w, h = struct.unpack('<ii', hdr[4:12])
                bits = struct.unpack('<H', hdr[14:16])[0]
                row = ((w * bits + 31) // 32) * 4
                hdr[20:24] = struct.pack('<I', row * abs(h))
                s['dib'] = bytes(hdr) + s['dib'][40:s['bitsoff'] + row * abs(h)]
        p['shapes'] = shapes + groups
    return e


def strip(d):
    d = {k: v for k, v in d.items() if k not in ('family', 'version', 'flag')}
    for p in d['pages']:
        for s in p['shapes']:
            for k in ('bits', 'w', 'h', 'used', 'sizeimg', 'topdown'):
                s.pop(k, None)
    return d


def diff(a, b, path=''):
    out = []
    if isinstance(a, dict) and isinstance(b, dict):
        for k in sorted(set(a) | set(b), key=str):
            if k not in a or k not in b:
                out.append('%s.%s missing on one side' % (path, k))
            else:
                out += diff(a[k], b[k], '%s.%s' % (path, k))
    elif isinstance(a, (list, tuple)) and isinstance(b, (list, tuple)):
        if len(a) != len(b):
            out.append('%s length %d != %d' % (path, len(a), len(b)))
        for i, (x, y) in enumerate(zip(a, b)):
            out += diff(x, y, '%s[%d]' % (path, i))
    elif isinstance(a, float) or isinstance(b, float):
        if abs(a - b) > 1e-6 * max(1, abs(a)):
            out.append('%s %r != %r' % (path, a, b))
    elif a != b:
        out.append('%s %r != %r' % (path, a, b))
    return out


WORD = re.compile(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*?)</word>')
PAGE = re.compile(r'<page width="([\d.]+)" height="([\d.]+)">(.*?)</page>', re.S)
SIZE = re.compile(r'Page\s+(\d+) size:\s+([\d.]+) x ([\d.]+) pts')


def unescape(s):
    return s.replace('&amp;', '&').replace('&lt;', '<').replace('&gt;', '>').replace('&quot;', '"')


def first_word(t):
    line = re.split(rb'[\r\n]', t)[0]
    parts = [w for w in re.split(rb'[ \t]+', line) if w]
    if not parts:
        return None
    w = parts[0]
    # Words wider than any sheet run off it.
    if any(c > 126 or c < 32 for c in w) or b'&' in w or len(w) > 40:
        return None
    return w.decode()


def cell_points(h):
    """The printed cell height in points of a stored font height: the height
    in print units is -(h x 100 / 72) rounded; positive it is the cell's,
    negative the characters' (DejaVu Sans: a cell is 1.164 em)."""
    units = -int(round(h * 100 / 72.0))
    return units * 0.72 if units > 0 else -units * 0.72 * 1.164


JUDGED = {'labels': 0}


def judge_print(doc, pdf, notes):
    n = len(doc['pages'])
    rc, out, err = run(['pdfinfo', '-f', '1', '-l', str(n), pdf])
    m = re.search(r'Pages:\s+(\d+)', out)
    if not m or int(m.group(1)) != n:
        notes.append('%s pages in the PDF for %d report pages' % (m.group(1) if m else '?', n))
        return
    W, H = doc['w'] * 72, doc['h'] * 72
    for page, w, h in SIZE.findall(out):
        if abs(float(w) - W) > 1.5 or abs(float(h) - H) > 1.5:
            notes.append('page %s printed on a %s x %s pt sheet, the report is %.1f x %.1f pt' % (page, w, h, W, H))
    rc, out, err = run(['pdftotext', '-bbox', pdf, '-'])
    for pi, (pw, ph, body) in enumerate(PAGE.findall(out)[:n]):
        words = [(float(a), float(b), float(c), float(d), unescape(e)) for a, b, c, d, e in WORD.findall(body)]
        page = doc['pages'][pi]
        # The header's custom text centred in a band 4 lines deep below the
        # paper's top edge: its centre 2 lines down.
        hb = page['header']
        ht = hb['text']
        # A page number or a date at the text's place prints over it.
        shared = (hb['num'] and hb['numpos'] == hb['textpos']) or (hb['date'] and hb['datepos'] == hb['textpos'])
        fw = first_word(ht) if ht and not shared and all(32 <= c < 127 for c in ht) else None
        if fw:
            hits = [w for w in words if w[4] == fw and w[1] < H / 2]
            if not hits:
                notes.append('page %d: header word %r not found' % (pi + 1, fw))
            else:
                x0, y0, x1, y1, _ = min(hits, key=lambda w: w[1])
                hgt, centre = y1 - y0, (y0 + y1) / 2
                if not (1.7 * hgt <= centre <= 2.4 * hgt):
                    notes.append('page %d: header centre %.1f pt below the top, the band puts it at about %.1f pt'
                                 % (pi + 1, centre, 2 * hgt))
        if page['footer']['num']:
            num = str(pi + 1)
            hits = [w for w in words if w[4] == num and w[1] > H / 2]
            if not hits:
                notes.append('page %d: footer number %s not found' % (pi + 1, num))
            else:
                x0, y0, x1, y1, _ = max(hits, key=lambda w: w[1])
                hgt, centre = y1 - y0, H - (y0 + y1) / 2
                if not (1.7 * hgt <= centre <= 2.4 * hgt):
                    notes.append('page %d: footer number centre %.1f pt above the foot, the band puts it at about '
                                 '%.1f pt' % (pi + 1, centre, 2 * hgt))
        for s in page['shapes']:
            if s['kind'] != 2 or not s['text']:
                continue
            fw = first_word(s['text'])
            if not fw:
                continue
            line = [w for w in re.split(rb'[ \t]+', re.split(rb'[\r\n]', s['text'])[0]) if w]
            first = re.split(rb'[\r\n]', s['text'])[0]
            # A tab or a leading blank moves the first word by the font's own advance.
            if b'\t' in first or first[:1] == b' ':
                continue
            if s['align'] != 0 and any(c > 126 or c < 32 or c == ord('&') for c in b''.join(line)):
                continue
            across = len(fw) if s['align'] == 0 else len(first)
            cell = cell_points(s['font'][0])
            if cell < 5:
                continue
            l, t, r, b = norm_rect(s['rect'])
            # Only a label whose first line fits its box across and down.
            if ((b - t) - 10) * 0.72 < cell * 1.3 or ((r - l) - 10) * 0.72 < cell * across * 0.7:
                continue
            top = (doc['h'] * 100 - (b - 5)) * 0.72
            cands = [w for w in words if w[4].startswith(fw[:max(1, len(fw) - 1)])
                     and top - 3 <= w[1] <= top + cell * 0.6]
            align = s['align']
            ex = {0: (l + 5) * 0.72, 1: (l + r) / 2 * 0.72, 2: (r - 5) * 0.72}[align]

            def xpos(w):
                # Centred and right-aligned lines place the whole line: its
                # words on the first word's baseline.
                same = sorted((v for v in words if abs(v[3] - w[3]) < 0.5 and v[0] >= w[0] - 0.1),
                              key=lambda v: v[0])[:len(line)]
                x1 = same[-1][2] if same else w[2]
                return w[0] if align == 0 else (w[0] + x1) / 2 if align == 1 else x1
            ok = [w for w in cands if abs(xpos(w) - ex) < 4]
            if not ok:
                notes.append('page %d: label %r (box %s, align %d, font %d) not at x %.1f y %.1f pt; near: %s' %
                             (pi + 1, fw, (l, t, r, b), align, s['font'][0], ex, top,
                              [(round(w[0], 1), round(w[1], 1), w[4]) for w in words if w[4].startswith(fw[:2])][:3]))
                continue
            JUDGED['labels'] += 1
            got = ok[0][3] - ok[0][1]
            if abs(got - cell) > 0.12 * cell + 1:
                notes.append('page %d: label %r (font %d) prints %.1f pt high, its font asks for %.1f pt'
                             % (pi + 1, fw, s['font'][0], got, cell))


def check_file(host, catalog, work, rep):
    """One stored report printed and judged as the generated ones are."""
    os.makedirs(work, exist_ok=True)
    with open(rep, 'rb') as f:
        d = repfmt.decode(f.read())
    pdf = os.path.join(work, os.path.basename(rep) + '.pdf')
    notes = []
    rc, out, err = run([host, 'report-print', rep, pdf, '--catalog', catalog])
    if rc != 0:
        notes.append('print exit %s: %s' % (rc, err.strip()[:200]))
    else:
        judge_print(d, pdf, notes)
    for n in notes:
        print(rep + ': ' + n)
    print('%s: %d labels placed and sized, %d faults' % (rep, JUDGED['labels'], len(notes)))
    return 1 if notes or not JUDGED['labels'] else 0


def main():
    host, catalog, work = sys.argv[1], sys.argv[2], sys.argv[3]
    if len(sys.argv) > 5 and sys.argv[4] == '--file':
        return check_file(host, catalog, work, sys.argv[5])
    count = int(sys.argv[4]) if len(sys.argv) > 4 else 25
    seed = int(sys.argv[5]) if len(sys.argv) > 5 else 512
    os.makedirs(work, exist_ok=True)
    failed = 0
    for i, d in enumerate(rep_gen.generate(count, seed)):
        name = os.path.join(work, 'case%03d' % i)
        with open(name + '.rep', 'wb') as f:
            f.write(repfmt.encode(d))
        notes = []
        rc, out, err = run([host, 'report-resave', name + '.rep', name + '.out.rep', '--catalog', catalog])
        if rc != 0:
            notes.append('resave exit %s: %s' % (rc, err.strip()[:200]))
        else:
            with open(name + '.out.rep', 'rb') as f:
                got = repfmt.decode(f.read())
            dd = diff(strip(expected_after_load_save(d)), strip(got))
            if dd:
                notes.append('resave: ' + '; '.join(dd[:4]))
        rc, out, err = run([host, 'report-print', name + '.rep', name + '.pdf', '--catalog', catalog])
        if rc != 0:
            notes.append('print exit %s: %s' % (rc, err.strip()[:200]))
        else:
            judge_print(d, name + '.pdf', notes)
        if notes:
            failed += 1
            print('seed %d case %d (family %s, paper %.2f x %.2f, mode %d):' % (seed, i, d['family'], d['w'], d['h'],
                                                                             d['mode']))
            for n in notes:
                print('  ' + n)
    print('%d cases from seed %d, %d labels placed and sized, %d cases with faults'
          % (count, seed, JUDGED['labels'], failed))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
