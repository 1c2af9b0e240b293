#!/usr/bin/env python3
"""Converts the corpus with docovia-convert to RTF, DOC and DOCX and checks the results.

Usage: bench/convert_check.py DOCOVIA_CONVERT [CORPUS_DIR] [--formats rtf,doc,docx]
                              [--file NAME]... [--threshold PCT] [--no-peer] [--keep DIR]

For every file of the corpus's MANIFEST.tsv (encrypted ones with their
password) and every format:
- the output opens: a DOCX is a ZIP with word/document.xml, whose words are
  the texts of its w:t elements; RTF and DOC are read back by LibreOffice,
  RTF within 120 s (over that its words come from the script's own RTF
  reader, marked *), DOC within 300 s (over that it is listed as a slow
  read, not counted as a problem);
- every page of the RTF output (one section per PDF page) has text or a
  picture that is not one flat colour, unless the page is listed in
  EXPECTED_BLANKS;
- the words of each output cover at least THRESHOLD % of the reference
  text's words (counted as bench/word_recall.py counts them).
A table per file follows, then pages per second and peak memory for
`--format rtf` (one run per file) and `--format docx` (one run per password,
so one office start-up per run), and, in the same run, for LibreOffice's own
PDF import into RTF over the files of at most 20 pages, each import limited
to 120 s. The corpus folder defaults to $DOCOVIA_CORPUS.
"""
import argparse
import collections
import concurrent.futures
import csv
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from word_recall import password_args, words  # noqa: E402

# Pages that are rightly blank in the output, with the reason.
NEEDS_DECODER = 'its only content is an image the engine cannot decode yet'
EXPECTED_BLANKS = {
    ('bitmap-symbol-symhuffcustom-texthuffcustom.pdf', 1):
        'its only content is a JBIG2 image coded with Huffman tables of its own, which are not decoded',
    ('bug1708041.pdf', 2): 'the page has no content stream',
    ('bug1708041.pdf', 3): 'the page has no content stream',
    ('bug1708041.pdf', 4): 'the page has no content stream',
    ('bug1708041.pdf', 5): 'the page has no content stream',
    ('gen-reportlab-base14.pdf', 2): 'its text is drawn above the MediaBox (y 745-782 of 595), off the page',
}
# C0 control characters other than white space: unmapped glyphs come out as
# these. A reader shows nothing for them, and LibreOffice drops them and joins
# their neighbours, so they are dropped on both sides before words are counted.
CONTROLS = re.compile('[\x00-\x08\x0b\x0e-\x1f]')

FORMATS = ('rtf', 'doc', 'docx')
PEER_MAX_PAGES = 20
PEER_TIMEOUT = 120
# The office reads positioned text slowly: a 100-page document takes it over half an
# hour. An RTF it cannot read in time is read by rtf_text_and_pictures instead; a DOC
# is listed as a slow read.
READ_BACK_TIMEOUT = {'rtf': 120, 'doc': 300}
TIMEOUT = object()
OFFICE_NS = '{urn:oasis:names:tc:opendocument:xmlns:office:1.0}'
TEXT_NS = '{urn:oasis:names:tc:opendocument:xmlns:text:1.0}'


def run_measured(cmd, timeout):
    """Runs cmd; (exit code or -signal, seconds, peak KiB, stdout, stderr). Code None on a timeout."""
    start = time.monotonic()
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        proc = subprocess.Popen(cmd, stdout=out, stderr=err, start_new_session=True)
        deadline = start + timeout
        while True:
            pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
            if pid:
                break
            if time.monotonic() > deadline:
                os.killpg(proc.pid, 9)
                pid, status, usage = os.wait4(proc.pid, 0)
                status = None
                break
            time.sleep(0.005)
        seconds = time.monotonic() - start
        # Reaped here already: Popen must not wait for it again.
        proc.returncode = 0
        out.seek(0)
        err.seek(0)
        code = None if status is None else os.waitstatus_to_exitcode(status)
        return (code, seconds, usage.ru_maxrss, out.read().decode('utf-8', 'replace'),
                err.read().decode('utf-8', 'replace'))


def office_read_back(files, outdir, profile, timeout):
    """Each file turned into flat ODF by the office, each run limited to timeout s.

    {file: text, None when it does not open, or TIMEOUT}."""
    os.makedirs(outdir, exist_ok=True)
    texts = {}
    for f in files:
        fodt = os.path.join(outdir, os.path.splitext(os.path.basename(f))[0] + '.fodt')
        code, _, _, _, _ = run_measured(['soffice', f'-env:UserInstallation=file://{profile}', '--headless',
                                         '--norestore', '--convert-to', 'fodt', '--outdir', outdir, f],
                                        timeout)
        if code is None:
            texts[f] = TIMEOUT
        else:
            texts[f] = odf_text(fodt) if os.path.isfile(fodt) else None
    return texts


def odf_text(path):
    try:
        body = ET.parse(path).getroot().find(OFFICE_NS + 'body')
    except ET.ParseError:
        return None
    parts = []

    def walk(node):
        if node.tag in (TEXT_NS + 's', TEXT_NS + 'tab', TEXT_NS + 'line-break'):
            parts.append(' ')
        if node.text:
            parts.append(node.text)
        for child in node:
            walk(child)
            if child.tail:
                parts.append(child.tail)
        if node.tag in (TEXT_NS + 'p', TEXT_NS + 'h'):
            parts.append('\n')

    if body is not None:
        walk(body)
    return ''.join(parts)


class JpegBits:
    """The entropy-coded bits of a scan, stuffed zero bytes and restart markers taken out."""

    def __init__(self, data):
        self.data, self.pos, self.acc, self.count = data, 0, 0, 0

    def bit(self):
        if self.count == 0:
            if self.pos >= len(self.data):
                raise EOFError
            byte = self.data[self.pos]
            self.pos += 1
            if byte == 0xFF:
                marker = self.data[self.pos] if self.pos < len(self.data) else 0
                self.pos += 1
                if marker != 0:
                    raise EOFError
            self.acc, self.count = byte, 8
        self.count -= 1
        return (self.acc >> self.count) & 1

    def bits(self, n):
        value = 0
        for _ in range(n):
            value = value << 1 | self.bit()
        return value

    def restart(self):
        """Skips to just past the next restart marker."""
        self.count = 0
        at = self.data.find(b'\xff', self.pos)
        while at >= 0 and not 0xD0 <= (self.data[at + 1] if at + 1 < len(self.data) else 0) <= 0xD7:
            at = self.data.find(b'\xff', at + 1)
        self.pos = len(self.data) if at < 0 else at + 2


def huffman_table(spec):
    """{(length, code): symbol} of a DHT table's 16 counts and symbols."""
    table, code, k = {}, 0, 16
    for length in range(1, 17):
        for _ in range(spec[length - 1]):
            table[(length, code)] = spec[k]
            code += 1
            k += 1
        code <<= 1
    return table


def huffman_symbol(reader, table):
    code = 0
    for length in range(1, 17):
        code = code << 1 | reader.bit()
        if (length, code) in table:
            return table[(length, code)]
    raise ValueError('bad Huffman code')


def extend(value, size):
    return value - (1 << size) + 1 if size and value < 1 << (size - 1) else value


def jpeg_is_flat(data):
    """True when a baseline JPEG shows one colour: every block of a component has the same DC and no AC.

    None when the picture is not a baseline JPEG that reads to its end, so flatness cannot be told."""
    tables, components, restart_interval, i = {}, [], 0, 2
    try:
        while i + 4 <= len(data) and data[i] == 0xFF:
            marker = data[i + 1]
            length = int.from_bytes(data[i + 2:i + 4], 'big')
            body = data[i + 4:i + 2 + length]
            if marker in (0xC1, 0xC2, 0xC3, 0xC5, 0xC6, 0xC7, 0xC9, 0xCA, 0xCB, 0xCD, 0xCE, 0xCF):
                return None
            if marker == 0xC0:
                height, width = int.from_bytes(body[1:3], 'big'), int.from_bytes(body[3:5], 'big')
                components = [(body[6 + 3 * c], body[7 + 3 * c] >> 4, body[7 + 3 * c] & 15)
                              for c in range(body[5])]
            elif marker == 0xC4:
                k = 0
                while k < len(body):
                    counts = body[k + 1:k + 17]
                    n = sum(counts)
                    tables[(body[k] >> 4, body[k] & 15)] = huffman_table(body[k + 1:k + 17 + n])
                    k += 17 + n
            elif marker == 0xDD:
                restart_interval = int.from_bytes(body[:2], 'big')
            elif marker == 0xDA:
                selectors = {body[1 + 2 * c]: (body[2 + 2 * c] >> 4, body[2 + 2 * c] & 15) for c in range(body[0])}
                return scan_is_flat(JpegBits(data[i + 2 + length:]), tables, components, selectors,
                                    width, height, restart_interval)
            i += 2 + length
    except (EOFError, ValueError, KeyError, IndexError, UnboundLocalError):
        return None
    return None


def scan_is_flat(reader, tables, components, selectors, width, height, restart_interval):
    hmax = max(h for _, h, _ in components)
    vmax = max(v for _, _, v in components)
    if len(components) == 1:
        # A single-component scan is not interleaved: one block per MCU.
        mcus = ((width + 7) // 8) * ((height + 7) // 8)
        layout = [(components[0][0], 1)]
    else:
        mcus = ((width + 8 * hmax - 1) // (8 * hmax)) * ((height + 8 * vmax - 1) // (8 * vmax))
        layout = [(c, h * v) for c, h, v in components]
    dc_values = {c: None for c, _ in layout}
    predictor = {c: 0 for c, _ in layout}
    for mcu in range(mcus):
        if restart_interval and mcu and mcu % restart_interval == 0:
            reader.restart()
            predictor = {c: 0 for c, _ in layout}
        for component, blocks in layout:
            dc_table, ac_table = selectors[component]
            for _ in range(blocks):
                size = huffman_symbol(reader, tables[(0, dc_table)])
                predictor[component] += extend(reader.bits(size), size)
                if dc_values[component] is None:
                    dc_values[component] = predictor[component]
                elif dc_values[component] != predictor[component]:
                    return False
                k = 1
                while k < 64:
                    rs = huffman_symbol(reader, tables[(1, ac_table)])
                    if rs == 0:
                        break
                    if rs != 0xF0:
                        return False
                    k += 16
    return True


def rtf_text_and_pictures(rtf):
    """Per section of an RTF file (one per PDF page): (its text, its pictures' data as bytes).

    Reads what a reader shows: destinations such as the font table and the
    document information are left out, \\par and \\line end lines, \\' and \\u
    escapes become their characters (code page 1252)."""
    skipped = {'fonttbl', 'colortbl', 'stylesheet', 'info', 'pict', 'header', 'footer', 'object',
               'listtable', 'listoverridetable', 'generator'}
    breaks = {'par': '\n', 'line': '\n', 'row': '\n', 'sect': '\n', 'page': '\n', 'tab': '\t', 'cell': ' '}
    sections, units, pictures = [], [], []
    stack, skip, uc, pending_skip, picture, star = [], False, 1, 0, None, False
    token = re.compile(r"\\([a-zA-Z]+)(-?\d+)? ?|\\'([0-9a-fA-F]{2})|\\([^a-zA-Z])|([{}])|([^\\{}\r\n]+)|[\r\n]+")
    for m in token.finditer(rtf):
        word, arg, hexbyte, symbol, brace, plain = m.groups()
        if brace == '{':
            stack.append((skip, uc, picture))
            star = False
        elif brace == '}':
            if picture is not None and (not stack or stack[-1][2] is None):
                hexdata = re.sub(r'[^0-9a-fA-F]', '', ''.join(picture))
                pictures.append(bytes.fromhex(hexdata[:len(hexdata) // 2 * 2]))
            if stack:
                skip, uc, picture = stack.pop()
        elif word is not None:
            if word == 'sectd':
                if sections or units or pictures:
                    sections.append((units, pictures))
                units, pictures = [], []
            elif word == 'pict':
                picture, skip = [], True
            elif star or word in skipped:
                skip = True
            elif word == 'uc':
                uc = int(arg or 1)
            elif skip:
                pass
            elif word == 'u':
                units.append(int(arg) & 0xFFFF)
                pending_skip = uc
            elif word in breaks:
                units.append(ord(breaks[word]))
        elif symbol is not None:
            if symbol == '*':
                star = True
                skip = True
            elif skip:
                pass
            elif pending_skip:
                pending_skip -= 1
            elif symbol in '\\{}':
                units.append(ord(symbol))
            elif symbol == '~':
                units.append(0xA0)
        elif hexbyte is not None:
            if skip:
                continue
            if pending_skip:
                pending_skip -= 1
            else:
                units.append(ord(bytes([int(hexbyte, 16)]).decode('cp1252', 'replace')))
        elif plain is not None:
            if picture is not None and skip and stack and stack[-1][2] is None:
                picture.append(plain)
            elif not skip:
                if pending_skip:
                    dropped = min(pending_skip, len(plain))
                    plain, pending_skip = plain[dropped:], pending_skip - dropped
                units.extend(ord(c) for c in plain)
    sections.append((units, pictures))
    if len(sections) > 1 and not sections[0][0] and not sections[0][1]:
        # The text before the first section break belongs to no page.
        sections = sections[1:]
    out = []
    for units, pics in sections:
        text = ''.join(chr(u) for u in units).encode('utf-16-le', 'surrogatepass').decode('utf-16-le', 'replace')
        out.append((text, pics))
    return out


def rtf_pages(rtf):
    """Per section of the RTF (one per PDF page): (has text, has a picture that is not flat)."""
    pages = []
    for text, pictures in rtf_text_and_pictures(rtf):
        # A picture whose data cannot be read as a baseline JPEG counts as content.
        shows = any(jpeg_is_flat(p) is not True for p in pictures if p.startswith(b'\xff\xd8')) or \
            any(p and not p.startswith(b'\xff\xd8') for p in pictures)
        pages.append((bool(re.search(r'\w', text)), shows))
    return pages


def docx_text(path):
    """The words of word/document.xml: w:t texts, tabs and breaks as spaces, a paragraph as a line.

    None when the file is not a ZIP holding word/document.xml or that part does not parse."""
    w = '{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'
    try:
        with zipfile.ZipFile(path) as archive:
            xml = archive.read('word/document.xml')
        root = ET.fromstring(xml)
    except (zipfile.BadZipFile, KeyError, ET.ParseError, OSError):
        return None
    parts = []
    for node in root.iter():
        if node.tag == w + 't':
            parts.append(node.text or '')
        elif node.tag in (w + 'tab', w + 'br', w + 'cr'):
            parts.append(' ')
        elif node.tag == w + 'p':
            parts.append('\n')
    return ''.join(parts)


def reference_pages(corpus, name):
    path = os.path.join(corpus, 'reference', name + '.txt')
    if not os.path.isfile(path):
        return None
    with open(path, encoding='utf-8', errors='replace') as handle:
        return handle.read().split('\f')


def recall(ref_words, text):
    ref = collections.Counter(ref_words)
    if not ref:
        return None
    ours = collections.Counter(words(CONTROLS.sub('', text or '')))
    return 100.0 * sum((ref & ours).values()) / sum(ref.values())


def convert(exe, fmt, rows, corpus, outdir):
    """Runs the converter; per file (code, stderr) and the runs' (pages, seconds, peak KiB)."""
    os.makedirs(outdir, exist_ok=True)
    results, pages, seconds, peak = {}, 0, 0.0, 0
    if fmt == 'rtf':
        groups = [[row] for row in rows]
    else:
        # One run per password: one office start-up for all its files.
        by_password = collections.defaultdict(list)
        for row in rows:
            by_password[tuple(password_args(row))].append(row)
        groups = list(by_password.values())
    for group in groups:
        files = [os.path.join(corpus, row['file']) for row in group]
        cmd = [exe, '--format', fmt, '--out', outdir] + password_args(group[0]) + files
        code, secs, kib, _, err = run_measured(cmd, 300 + 30 * len(files))
        pages += sum(int(row['pages'] or 0) for row in group)
        seconds += secs
        peak = max(peak, kib)
        for row, path in zip(group, files):
            lines = [line for line in err.splitlines() if line.startswith(f'docovia-convert: {path}:')]
            results[row['file']] = (code, lines[0].split(': ', 2)[-1] if lines else '')
    return results, (pages, seconds, peak)


def peer_speed(rows, corpus, workdir):
    """LibreOffice's PDF import into RTF, one run per file of at most PEER_MAX_PAGES pages."""
    profile = os.path.join(workdir, 'peer-profile')
    outdir = os.path.join(workdir, 'peer')
    pages, seconds, peak, timeouts, failed, names = 0, 0.0, 0, 0, 0, []
    for row in rows:
        n = int(row['pages'] or 0)
        if n > PEER_MAX_PAGES or password_args(row):
            continue
        path = os.path.join(corpus, row['file'])
        code, secs, kib, _, _ = run_measured(
            ['soffice', f'-env:UserInstallation=file://{profile}', '--headless', '--norestore',
             '--infilter=writer_pdf_import', '--convert-to', 'rtf', '--outdir', outdir, path], PEER_TIMEOUT)
        out = os.path.join(outdir, os.path.splitext(row['file'])[0] + '.rtf')
        if code is None:
            timeouts += 1
        elif not os.path.isfile(out):
            failed += 1
        pages += n
        seconds += secs
        peak = max(peak, kib)
        names.append(row['file'])
    return (pages, seconds, peak, timeouts, failed), names


def rate(pages, seconds):
    return pages / seconds if seconds > 0 else 0.0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('convert')
    parser.add_argument('corpus', nargs='?', default=os.environ.get('DOCOVIA_CORPUS', ''))
    parser.add_argument('--formats', default=','.join(FORMATS))
    parser.add_argument('--file', action='append', default=[])
    parser.add_argument('--threshold', type=float, default=95.0)
    parser.add_argument('--no-peer', action='store_true')
    parser.add_argument('--keep', help='folder for the outputs, kept afterwards')
    args = parser.parse_args()
    if not args.corpus or not os.path.isfile(os.path.join(args.corpus, 'MANIFEST.tsv')):
        print('corpus not found (give it or set DOCOVIA_CORPUS)', file=sys.stderr)
        return 77
    if shutil.which('soffice') is None:
        print('soffice not found: the outputs cannot be read back', file=sys.stderr)
        return 77
    with open(os.path.join(args.corpus, 'MANIFEST.tsv'), encoding='utf-8') as handle:
        rows = [r for r in csv.DictReader(handle, delimiter='\t', quoting=csv.QUOTE_NONE)
                if not args.file or r['file'] in args.file]
    formats = [f for f in args.formats.split(',') if f in FORMATS]
    workdir = args.keep or tempfile.mkdtemp(prefix='convert-check-')
    os.makedirs(workdir, exist_ok=True)

    results, speeds, outputs = {}, {}, {}
    for fmt in formats:
        outdir = os.path.join(workdir, fmt)
        results[fmt], speeds[fmt] = convert(args.convert, fmt, rows, args.corpus, outdir)
        outputs[fmt] = [o for o in (os.path.join(outdir, os.path.splitext(r['file'])[0] + '.' + fmt) for r in rows)
                        if os.path.isfile(o)]
    texts = {'docx': {o: docx_text(o) for o in outputs.get('docx', [])}}
    # RTF and DOC are read back side by side, each by its own office profile.
    with concurrent.futures.ThreadPoolExecutor(2) as pool:
        reads = {fmt: pool.submit(office_read_back, outputs[fmt], os.path.join(workdir, fmt + '-read'),
                                  os.path.join(workdir, 'profile-' + fmt), READ_BACK_TIMEOUT[fmt])
                 for fmt in ('rtf', 'doc') if fmt in outputs}
        texts.update({fmt: future.result() for fmt, future in reads.items()})

    head = f"{'file':44} {'pages':>5}" + ''.join(f' {f:>13}' for f in formats) + '  pages without content'
    print(head)
    problems, expected = 0, []
    for row in rows:
        name = row['file']
        stem = os.path.splitext(name)[0]
        ref_pages = reference_pages(args.corpus, name)
        ref_words = words(CONTROLS.sub('', '\f'.join(ref_pages))) if ref_pages else []
        cells, notes = [], []
        for fmt in formats:
            out = os.path.join(workdir, fmt, stem + '.' + fmt)
            code, error = results[fmt][name]
            if not os.path.isfile(out):
                cells.append('FAILED')
                notes.append(f'{fmt}: {error or f"exit {code}"}')
                problems += 1
                continue
            text, mark = texts[fmt].get(out), ''
            if text is TIMEOUT and fmt == 'rtf':
                with open(out, encoding='latin-1') as handle:
                    text = '\n'.join(t for t, _ in rtf_text_and_pictures(handle.read()))
                mark = '*'
                notes.append(f'{fmt}: LibreOffice did not read it within {READ_BACK_TIMEOUT[fmt]} s; '
                             'words read by the script')
            if text is TIMEOUT:
                cells.append('slow read')
                notes.append(f'{fmt}: LibreOffice did not read it back within {READ_BACK_TIMEOUT[fmt]} s')
                continue
            opens = text is not None
            score = recall(ref_words, text)
            ok = opens and (score is None or score >= args.threshold)
            problems += 0 if ok else 1
            cells.append(('' if opens else 'unreadable ') + ('-' if score is None else f'{score:.1f}%')
                         + mark + ('' if ok else ' <'))
        empty = ''
        rtf_out = os.path.join(workdir, 'rtf', stem + '.rtf')
        if 'rtf' in formats and os.path.isfile(rtf_out):
            with open(rtf_out, encoding='latin-1') as handle:
                pages = rtf_pages(handle.read())
            blank = [i + 1 for i, (text, pic) in enumerate(pages) if not text and not pic]
            missing = [str(p) for p in blank if (name, p) not in EXPECTED_BLANKS]
            expected += [(name, p) for p in blank if (name, p) in EXPECTED_BLANKS]
            if len(pages) != int(row['pages'] or 0):
                missing.append(f'({len(pages)} of {row["pages"]} pages)')
            if missing:
                problems += 1
                empty = ' '.join(missing)
        print(f'{name:44} {row["pages"]:>5}' + ''.join(f' {c:>13}' for c in cells) + '  ' + empty)
        for note in notes:
            print(f'    {note}')

    print()
    for name, page in expected:
        print(f'expected blank: {name} page {page}: {EXPECTED_BLANKS[(name, page)]}')
    print(f'{problems} problems (conversion failures, unreadable outputs, recall under '
          f'{args.threshold:g} %, pages without content)')
    for fmt in ('rtf', 'docx'):
        if fmt in speeds:
            pages, secs, kib = speeds[fmt]
            print(f'--format {fmt:5}: {pages} pages in {secs:.2f} s, {rate(pages, secs):.1f} pages/s, '
                  f'peak {kib / 1024:.0f} MiB')
    if not args.no_peer:
        (pages, secs, kib, timeouts, failed), names = peer_speed(rows, args.corpus, workdir)
        ours = [n for n in names if results.get('rtf', {}).get(n, (1,))[0] == 0]
        print(f'LibreOffice PDF import to RTF, {len(names)} files of at most {PEER_MAX_PAGES} pages: {pages} pages '
              f'in {secs:.2f} s, {rate(pages, secs):.2f} pages/s, peak {kib / 1024:.0f} MiB, '
              f'{timeouts} over {PEER_TIMEOUT} s, {failed} failed')
        if 'rtf' in speeds and ours:
            sub_pages, sub_secs = 0, 0.0
            for row in rows:
                if row['file'] in ours:
                    code, secs2, _, _, _ = run_measured(
                        [args.convert, '--format', 'rtf', '--out', os.path.join(workdir, 'rtf-again')]
                        + password_args(row) + [os.path.join(args.corpus, row['file'])], 300)
                    sub_pages += int(row['pages'] or 0)
                    sub_secs += secs2
            ratio = rate(sub_pages, sub_secs) / max(rate(pages, secs), 1e-9)
            print(f'--format rtf over the same files: {rate(sub_pages, sub_secs):.1f} pages/s, '
                  f'{ratio:.0f} times the peer (target: 20)')
    if not args.keep:
        shutil.rmtree(workdir, ignore_errors=True)
    return 0


if __name__ == '__main__':
    sys.exit(main())
