#!/usr/bin/env python3
"""Speed and peak memory of text extraction, rendering and conversion, ours against the peers, in one run.

Usage: bench/speed_compare.py PDFPROBE DOCOVIA_CONVERT [CORPUS_DIR] [--rounds N] [--heavy-rounds N]
                              [--big-pages N] [--big-render] [--no-big] [--keep-big FILE] [--convert-only] [--no-docx]

Two sets of files are measured:
- the corpus: every file of its MANIFEST.tsv (encrypted ones with their
  password), one process per file and tool;
- one big file of --big-pages pages (default 2000), built by qpdf from the
  corpus's unencrypted files, repeated until the count is reached; each
  repetition is a copy of its own so that no two pages share content. A
  file qpdf cannot rewrite, or on which `mutool convert` fails (it would
  fail on the whole big file), is left out and named.
Rows:
- text: `pdfprobe text FILE all` against pdftotext and `mutool draw -F txt`;
- render at 150 dpi to PNG: `pdfprobe render` against pdftoppm and
  `mutool draw` (on the big file only with --big-render: it takes minutes);
- convert: `docovia-convert --format rtf` against `mutool convert -F docx`
  on the corpus files of at most 20 pages, on those of them whose every page
  has text (pdftotext finds a word on each), on the one-page files (for
  their peak memory) and on the big file;
- docx: `docovia-convert --format docx` against `--format rtf` on the files
  of at most 20 pages (ours/peer < 1: the DOCX takes longer than the RTF).
With --convert-only the text and render rows are left out, with --no-docx the
docx row.
Within a row the tools take turns, ours first (ours, peer, peer, ours, ...),
each turn a whole pass over the set, so that a slow spell of the machine
falls on every tool alike. The first round runs every process under
/usr/bin/time for its peak resident size and is not timed (it also brings
the files into the page cache); then come the timed rounds: --rounds for
text and for converting the small files (default 3), --heavy-rounds for
rendering and for converting the big file (default 1: a round of rendering
the corpus takes pdftoppm over a minute). The best timed round of each
tool gives its pages per second and the ratio ours/peer (> 1: ours is
faster); the median round's ratio is shown beside it. Peak memory is the
largest maximum resident size of any of a tool's processes in the row.
`failed` counts the runs of a round that did not exit with status 0 (or
were killed after the time limit); the files are named below the row.
mupdf-tools, poppler-utils and qpdf are installed with apt-get when
missing. The corpus folder defaults to
$DOCOVIA_CORPUS; exit status 77 when it is absent.
"""
import argparse
import csv
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from word_recall import password_args  # noqa: E402

CONVERT_MAX_PAGES = 20
RUN_TIMEOUT = 1800
DEVNULL_ACTIONS = [(os.POSIX_SPAWN_OPEN, 0, os.devnull, os.O_RDONLY, 0),
                   (os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
                   (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)]
PACKAGES = {'mutool': 'mupdf-tools', 'pdftotext': 'poppler-utils', 'pdftoppm': 'poppler-utils', 'qpdf': 'qpdf',
            'time': 'time'}


def ensure_tools():
    """Installs the peers' packages when their programs are missing; False when that fails."""
    missing = sorted({PACKAGES[t] for t in PACKAGES if shutil.which(t) is None})
    if not missing:
        return True
    sudo = [] if os.geteuid() == 0 else ['sudo']
    done = subprocess.run(sudo + ['apt-get', 'install', '-y', '--no-install-recommends'] + missing,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if done.returncode != 0:
        print('cannot install ' + ' '.join(missing), file=sys.stderr)
        return False
    return True


def read_manifest(corpus):
    with open(os.path.join(corpus, 'MANIFEST.tsv'), encoding='utf-8') as handle:
        return list(csv.DictReader(handle, delimiter='\t', quoting=csv.QUOTE_NONE))


def pages_of(row):
    try:
        return int(row['pages'])
    except (TypeError, ValueError):
        return 0


def is_encrypted(row):
    return row['user_password'] != '-'


class Doc:
    """A file to measure: its path, page count and the password each tool is given."""

    def __init__(self, path, pages, row=None):
        self.path, self.pages = path, pages
        self.ours = password_args(row) if row else []
        password = self.ours[1] if self.ours else ''
        # The corpus gives the owner password where the user one is unknown.
        self.poppler = ['-opw' if row['user_password'] == '?' else '-upw', password] if password else []
        self.mupdf = ['-p', password] if password else []


def run(cmd, timeout=RUN_TIMEOUT):
    """Runs cmd with its output thrown away; its exit status. Killed after timeout s."""
    pid = os.posix_spawnp(cmd[0], cmd, os.environ, setsid=True, file_actions=DEVNULL_ACTIONS)
    # An alarm rather than a timer thread: starting a thread per run costs as much as a small file's text.
    previous = signal.signal(signal.SIGALRM, lambda *_: os.killpg(pid, signal.SIGKILL))
    signal.alarm(timeout)
    try:
        _, status = os.waitpid(pid, 0)
    finally:
        signal.alarm(0)
        signal.signal(signal.SIGALRM, previous)
    return os.waitstatus_to_exitcode(status)


class Tool:
    """One program in a row: how it is run on a file, and what it measured."""

    def __init__(self, name, command):
        self.name, self.command = name, command
        self.times, self.peak, self.failed, self.failures = [], 0, 0, set()

    def run_set(self, docs, out):
        """One timed round over docs, writing into the empty folder out."""
        failed = []
        start = time.perf_counter()
        for i, doc in enumerate(docs):
            if run(self.command(doc, out, i)) != 0:
                failed.append(doc)
        self.times.append(time.perf_counter() - start)
        self.note_failures(failed)

    def note_failures(self, docs):
        self.failed = max(self.failed, len(docs))
        self.failures.update(os.path.basename(d.path) for d in docs)

    def peak_set(self, docs, out):
        """One untimed round over docs under /usr/bin/time for the peak resident size.

        A child started from here would start with this interpreter's peak, and the
        wrapper costs a few milliseconds a run: too much to time small files with."""
        report = os.path.join(out, 'peak.txt')
        failed = []
        for i, doc in enumerate(docs):
            if run(['/usr/bin/time', '-f', '%M', '-o', report] + self.command(doc, out, i)) != 0:
                failed.append(doc)
            try:
                with open(report, encoding='utf-8') as handle:
                    self.peak = max(self.peak, int(handle.read().split()[-1]))
            except (OSError, ValueError, IndexError):
                pass
        self.note_failures(failed)


def has_text_on_every_page(doc):
    """True when pdftotext finds a word on each page of doc."""
    for page in range(1, doc.pages + 1):
        done = subprocess.run(['pdftotext', '-q', '-enc', 'UTF-8', '-f', str(page), '-l', str(page)] + doc.poppler
                              + [doc.path, '-'],
                              capture_output=True)
        if done.returncode != 0 or not done.stdout.strip():
            return False
    return True


def text_tools(probe):
    return [
        Tool('pdfprobe text', lambda d, out, i: [probe, 'text', d.path, 'all'] + d.ours),
        Tool('pdftotext', lambda d, out, i: ['pdftotext', '-q', '-enc', 'UTF-8'] + d.poppler + [d.path, '-']),
        Tool('mutool draw -F txt', lambda d, out, i: ['mutool', 'draw', '-q', '-F', 'txt'] + d.mupdf + [d.path]),
    ]


def render_tools(probe):
    return [
        Tool('pdfprobe render', lambda d, out, i: [probe, 'render', d.path, 'all', '--dpi', '150', '--out',
                                                   os.path.join(out, 'p.png')] + d.ours),
        Tool('pdftoppm', lambda d, out, i: ['pdftoppm', '-q', '-cropbox', '-r', '150', '-png'] + d.poppler
             + [d.path, os.path.join(out, 'p')]),
        Tool('mutool draw', lambda d, out, i: ['mutool', 'draw', '-q', '-r', '150', '-o',
                                               os.path.join(out, 'p%d.png')] + d.mupdf + [d.path]),
    ]


def docx_tools(converter):
    return [
        Tool('docovia-convert rtf', lambda d, out, i: [converter, '--format', 'rtf', '--out', out] + d.ours
             + [d.path]),
        Tool('docovia-convert docx', lambda d, out, i: [converter, '--format', 'docx', '--out', out] + d.ours
             + [d.path]),
    ]


def convert_tools(converter):
    return [
        Tool('docovia-convert rtf', lambda d, out, i: [converter, '--format', 'rtf', '--out', out] + d.ours
             + [d.path]),
        Tool('mutool convert docx', lambda d, out, i: ['mutool', 'convert', '-F', 'docx'] + d.mupdf
             + ['-o', os.path.join(out, f'{i}.docx'), d.path]),
    ]


def measure(tools, docs, rounds, work):
    """The tools take turns over docs: a round for peak memory, then the timed rounds.

    The first round also brings the files into the page cache. Each run writes into a fresh folder."""
    for round_number in range(rounds + 1):
        for tool in tools:
            out = tempfile.mkdtemp(dir=work)
            (tool.run_set if round_number else tool.peak_set)(docs, out)
            shutil.rmtree(out, ignore_errors=True)


def build_big(rows, corpus, pages_wanted, work, target, skipped):
    """A file of pages_wanted pages made of the unencrypted corpus files; its page count (0 on failure).

    The names of the files left out are added to skipped."""
    parts_dir = os.path.join(work, 'parts')
    os.makedirs(parts_dir, exist_ok=True)
    parts = []
    for row in rows:
        if is_encrypted(row) or pages_of(row) <= 0:
            continue
        part = os.path.join(parts_dir, f'{len(parts)}.pdf')
        # Rewritten by itself first: a file qpdf cannot read whole is left out (status 3 is warnings only).
        done = subprocess.run(['qpdf', '--empty', '--deterministic-id', '--pages',
                               os.path.join(corpus, row['file']), '--', part],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if done.returncode not in (0, 3) or not os.path.isfile(part):
            skipped.append(row['file'])
            continue
        # A file the peer's converter fails on would fail it on the whole big file: it is left out.
        peer = subprocess.run(['mutool', 'convert', '-F', 'docx', '-o', part + '.docx', part],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if peer.returncode != 0:
            skipped.append(row['file'])
            continue
        count = subprocess.run(['qpdf', '--show-npages', part], capture_output=True, text=True)
        try:
            parts.append((part, int(count.stdout.strip())))
        except ValueError:
            continue
    if not parts:
        return 0
    args, total, copy = [], 0, 0
    while total < pages_wanted:
        for part, count in parts:
            if total >= pages_wanted:
                break
            # qpdf shares the objects of a file named twice: each repetition reads its own copy.
            name = part if copy == 0 else f'{part[:-4]}-{copy}.pdf'
            if copy:
                shutil.copyfile(part, name)
            take = min(count, pages_wanted - total)
            args += [name] + ([f'1-{take}'] if take < count else [])
            total += take
        copy += 1
    done = subprocess.run(['qpdf', '--empty', '--deterministic-id', '--pages'] + args + ['--', target],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    shutil.rmtree(parts_dir, ignore_errors=True)
    if done.returncode not in (0, 3) or not os.path.isfile(target):
        return 0
    count = subprocess.run(['qpdf', '--show-npages', target], capture_output=True, text=True)
    return int(count.stdout.strip() or 0)


def print_row(label, docs, tools, rounds):
    pages = sum(d.pages for d in docs)
    ours = tools[0]
    best_ours, median_ours = min(ours.times), statistics.median(ours.times)
    for tool in tools:
        best, median = min(tool.times), statistics.median(tool.times)
        ratio = '' if tool is ours else f'{best / best_ours:.2f}x'
        median_ratio = '' if tool is ours else f'{median / median_ours:.2f}x'
        print(f'{label:24} {tool.name:20} {best:8.2f} {pages / best:9.1f} {ratio:>9} {median_ratio:>7} '
              f'{tool.peak / 1024:8.0f} {tool.failed:6}')
        label = ''
    print(f'{"":24} ({len(docs)} files, {pages} pages, {rounds} timed rounds)')
    for tool in tools:
        if tool.failures:
            print(f'{"":24} {tool.name} failed on: {", ".join(sorted(tool.failures))}')


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('pdfprobe')
    parser.add_argument('convert')
    parser.add_argument('corpus', nargs='?', default=os.environ.get('DOCOVIA_CORPUS', ''))
    parser.add_argument('--rounds', type=int, default=3,
                        help='timed rounds of text extraction and small conversions (default 3)')
    parser.add_argument('--heavy-rounds', type=int, default=1,
                        help='timed rounds of rendering and big conversions (default 1)')
    parser.add_argument('--big-pages', type=int, default=2000)
    parser.add_argument('--big-render', action='store_true', help='render the big file too')
    parser.add_argument('--no-big', action='store_true', help='measure the corpus only')
    parser.add_argument('--keep-big', help='where to leave the big file')
    parser.add_argument('--convert-only', action='store_true', help='leave out the text and render rows')
    parser.add_argument('--no-docx', action='store_true', help='leave out the DOCX row')
    args = parser.parse_args()
    if not args.corpus or not os.path.isfile(os.path.join(args.corpus, 'MANIFEST.tsv')):
        print('corpus not found (give it or set DOCOVIA_CORPUS)', file=sys.stderr)
        return 77
    if not ensure_tools():
        return 1
    probe, converter = os.path.abspath(args.pdfprobe), os.path.abspath(args.convert)
    rows = [r for r in read_manifest(args.corpus) if pages_of(r) > 0]
    corpus_docs = [Doc(os.path.join(args.corpus, r['file']), pages_of(r), r) for r in rows]
    small_docs = [d for d in corpus_docs if d.pages <= CONVERT_MAX_PAGES]

    with tempfile.TemporaryDirectory(prefix='speed-compare-') as work:
        text_docs = [d for d in small_docs if has_text_on_every_page(d)]
        one_page_docs = [d for d in small_docs if d.pages == 1]
        plan = [('text, corpus', text_tools(probe), corpus_docs, args.rounds),
                ('render 150 dpi, corpus', render_tools(probe), corpus_docs, args.heavy_rounds),
                (f'convert, <= {CONVERT_MAX_PAGES} pages', convert_tools(converter), small_docs, args.rounds),
                ('convert, all text', convert_tools(converter), text_docs, args.rounds),
                ('convert, one page', convert_tools(converter), one_page_docs, args.rounds),
                (f'docx, <= {CONVERT_MAX_PAGES} pages', docx_tools(converter), small_docs, args.rounds)]
        if args.no_docx:
            plan.pop()
        if args.convert_only:
            plan = plan[2:]
        if not args.no_big:
            big = args.keep_big or os.path.join(work, 'big.pdf')
            start = time.perf_counter()
            skipped = []
            pages = build_big(rows, args.corpus, args.big_pages, work, big, skipped)
            if pages == 0:
                print('qpdf could not build the big file', file=sys.stderr)
                return 1
            print(f'big file: {pages} pages, {os.path.getsize(big) / 1048576:.1f} MiB, '
                  f'built in {time.perf_counter() - start:.1f} s; left out: {", ".join(skipped) or "none"}')
            big_docs = [Doc(big, pages)]
            if not args.convert_only:
                plan.insert(1, (f'text, {pages} pages', text_tools(probe), big_docs, args.rounds))
            if args.big_render and not args.convert_only:
                plan.insert(3, (f'render, {pages} pages', render_tools(probe), big_docs, args.heavy_rounds))
            plan.append((f'convert, {pages} pages', convert_tools(converter), big_docs, args.heavy_rounds))
        print(f'{"row":24} {"tool":20} {"best s":>8} {"pages/s":>9} {"ours/peer":>7} {"median":>7} '
              f'{"peak MiB":>8} {"failed":>6}')
        for label, tools, docs, rounds in plan:
            measure(tools, docs, rounds, work)
            print_row(label, docs, tools, rounds)
            sys.stdout.flush()
    return 0


if __name__ == '__main__':
    sys.exit(main())
