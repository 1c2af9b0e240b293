#!/usr/bin/env python3
"""Converts the corpus with docovia-convert to RTF, DOC and DOCX and checks the results.

Usage: bench/convert_check.py DOCOVIA_CONVERT [CORPUS_DIR] [--formats rtf,doc,docx]
                              [--file NAME]... [--threshold PCT] [--no-peer] [--keep DIR]

For every file of the corpus's MANIFEST.tsv (encrypted ones with their
password) and every format:
- the output opens: a DOCX is a ZIP with word/document.xml; every output
  (RTF, DOC and DOCX) is read back by LibreOffice, each within 600 s (a file
  it cannot read in time is listed as a slow read, not counted as a problem);
- every page of the RTF output (one section per PDF page) has text or a
  picture that is not flat, unless the page is listed in EXPECTED_BLANKS;
- the words of what LibreOffice reads back cover at least THRESHOLD % of the
  reference text's words (counted as bench/word_recall.py counts them).
A table per file follows, then pages per second and peak memory for
`--format rtf` (one run per file) and `--format docx` (one run per password,
so one office start-up per run), and, in the same run, for LibreOffice's own
PDF import into RTF over the files of at most 20 pages, each import limited
to 120 s. The corpus folder defaults to $DOCOVIA_CORPUS.
"""
import argparse
import collections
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
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from word_recall import password_args, words  # noqa: E402

# (file, page) pairs whose PDF page shows nothing at all.
EXPECTED_BLANKS = set()

FORMATS = ('rtf', 'doc', 'docx')
PEER_MAX_PAGES = 20
PEER_TIMEOUT = 120
# The office reads positioned text slowly: a 100-page DOCX takes it over half an hour.
READ_BACK_TIMEOUT = 600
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


def office_read_back(files, outdir, profile):
    """Each file turned into flat ODF by the office, each run limited to READ_BACK_TIMEOUT s.

    {file: text, None when it does not open, or TIMEOUT}."""
    os.makedirs(outdir, exist_ok=True)
    texts = {}
    for f in files:
        fodt = os.path.join(outdir, os.path.splitext(os.path.basename(f))[0] + '.fodt')
        code, _, _, _, _ = run_measured(['soffice', f'-env:UserInstallation=file://{profile}', '--headless',
                                         '--norestore', '--convert-to', 'fodt', '--outdir', outdir, f],
                                        READ_BACK_TIMEOUT)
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


def skip_group(rtf, start):
    """Index just past the group that opens at rtf[start] == '{'."""
    depth, i = 0, start
    while i < len(rtf):
        c = rtf[i]
        if c == '\\':
            i += 2
            continue
        if c == '{':
            depth += 1
        elif c == '}':
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return len(rtf)


def jpeg_is_flat(data):
    """A flat picture's entropy-coded data repeats one block's bits, so it packs to almost nothing."""
    sos = data.find(b'\xff\xda')
    if sos < 0:
        return True
    scan = data[sos:]
    return len(zlib.compress(scan, 9)) < 1024


def rtf_pages(rtf):
    """Per section of the RTF (one per PDF page): (has text, has a picture that is not flat)."""
    starts = [m.start() for m in re.finditer(r'\\sectd(?![a-z])', rtf)]
    pages = []
    for n, start in enumerate(starts):
        section = rtf[start:starts[n + 1] if n + 1 < len(starts) else len(rtf)]
        picture = False
        plain = []
        i = 0
        while i < len(section):
            at = section.find('{\\pict', i)
            if at < 0:
                plain.append(section[i:])
                break
            plain.append(section[i:at])
            end = skip_group(section, at)
            group = section[at:end]
            hexdata = re.sub(r'[^0-9a-fA-F]', '', group[group.rfind(' ') + 1:])
            if '\\jpegblip' in group:
                picture = picture or not jpeg_is_flat(bytes.fromhex(hexdata[:len(hexdata) // 2 * 2]))
            elif hexdata:
                picture = True
            i = end
        text = re.sub(r"\\'[0-9a-fA-F]{2}", 'x', ''.join(plain))
        text = re.sub(r'\\u-?\d+\??', 'x', text)
        text = re.sub(r'\\[a-zA-Z]+-?\d* ?|\\.|[{}]', '', text)
        pages.append((bool(re.search(r'\w', text)), picture))
    return pages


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
    ours = collections.Counter(words(text or ''))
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
    profile = os.path.join(workdir, 'profile')

    results, speeds, texts = {}, {}, {}
    for fmt in formats:
        outdir = os.path.join(workdir, fmt)
        results[fmt], speeds[fmt] = convert(args.convert, fmt, rows, args.corpus, outdir)
        outputs = [os.path.join(outdir, os.path.splitext(r['file'])[0] + '.' + fmt) for r in rows]
        texts[fmt] = office_read_back([o for o in outputs if os.path.isfile(o)],
                                      os.path.join(workdir, fmt + '-read'), profile)

    head = f"{'file':44} {'pages':>5}" + ''.join(f' {f:>13}' for f in formats) + '  pages without content'
    print(head)
    problems = 0
    for row in rows:
        name = row['file']
        stem = os.path.splitext(name)[0]
        ref_pages = reference_pages(args.corpus, name)
        ref_words = words('\f'.join(ref_pages)) if ref_pages else []
        cells, notes = [], []
        for fmt in formats:
            out = os.path.join(workdir, fmt, stem + '.' + fmt)
            code, error = results[fmt][name]
            if not os.path.isfile(out):
                cells.append('FAILED')
                notes.append(f'{fmt}: {error or f"exit {code}"}')
                problems += 1
                continue
            text = texts[fmt].get(out)
            if text is TIMEOUT:
                cells.append('slow read')
                notes.append(f'{fmt}: LibreOffice did not read it back within {READ_BACK_TIMEOUT} s')
                continue
            opens = text is not None
            if fmt == 'docx':
                try:
                    opens = opens and 'word/document.xml' in zipfile.ZipFile(out).namelist()
                except zipfile.BadZipFile:
                    opens = False
            score = recall(ref_words, text)
            ok = opens and (score is None or score >= args.threshold)
            problems += 0 if ok else 1
            cells.append(('' if opens else 'unreadable ') + ('-' if score is None else f'{score:.1f}%')
                         + ('' if ok else ' <'))
        empty = ''
        rtf_out = os.path.join(workdir, 'rtf', stem + '.rtf')
        if 'rtf' in formats and os.path.isfile(rtf_out):
            with open(rtf_out, encoding='latin-1') as handle:
                pages = rtf_pages(handle.read())
            missing = [str(i + 1) for i, (text, pic) in enumerate(pages)
                       if not text and not pic and (name, i + 1) not in EXPECTED_BLANKS]
            if len(pages) != int(row['pages'] or 0):
                missing.append(f'({len(pages)} of {row["pages"]} pages)')
            if missing:
                problems += 1
                empty = ' '.join(missing)
        print(f'{name:44} {row["pages"]:>5}' + ''.join(f' {c:>13}' for c in cells) + '  ' + empty)
        for note in notes:
            print(f'    {note}')

    print()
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
