#!/usr/bin/env python3
"""Conversion time of text files, ours against the peer, file by file.

Usage: bench/text_convert_compare.py DOCOVIA_CONVERT [CORPUS_DIR] [--rounds N] [--list]

The files measured are the corpus files of at most 20 pages whose every page
has text: pdftotext gives each page on its own (`-f N -l N`) something other
than white space. Encrypted files are given their password. Each round runs
every file once with `docovia-convert --format rtf` and once with
`mutool convert -F docx`, the order turning from file to file (ours, peer,
peer, ours, ...) so that a slow spell of the machine falls on both alike; a
first round only warms the page cache. Printed per file: the best and median
milliseconds of each tool and the ratio peer/ours of the best (> 1: ours is
faster); then the sums, without the files either tool failed on (named
below). --list prints the chosen files and stops (a loop for a profiler can
read it). The corpus folder defaults to $DOCOVIA_CORPUS; exit status 77 when
it is absent.
"""
import argparse
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from speed_compare import CONVERT_MAX_PAGES, Doc, has_text_on_every_page, pages_of, read_manifest, run  # noqa: E402


def text_docs(corpus):
    rows = [r for r in read_manifest(corpus) if 0 < pages_of(r) <= CONVERT_MAX_PAGES]
    docs = [Doc(os.path.join(corpus, r['file']), pages_of(r), r) for r in rows]
    return [d for d in docs if has_text_on_every_page(d)]


def timed(cmd):
    start = time.perf_counter()
    status = run(cmd)
    return time.perf_counter() - start, status


def measure(docs, converter, rounds, work):
    """{path: ([ours seconds], [peer seconds])} over the timed rounds, and the files a tool failed on."""
    times = {d.path: ([], []) for d in docs}
    failed = set()
    turn = 0
    for round_number in range(rounds + 1):
        for doc in docs:
            out = tempfile.mkdtemp(dir=work)
            ours = [converter, '--format', 'rtf', '--out', out] + doc.ours + [doc.path]
            peer = ['mutool', 'convert', '-F', 'docx'] + doc.mupdf + ['-o', os.path.join(out, 'p.docx'), doc.path]
            order = [(0, ours), (1, peer)] if turn % 2 == 0 else [(1, peer), (0, ours)]
            turn += 1
            for index, cmd in order:
                seconds, status = timed(cmd)
                if status != 0:
                    failed.add((index, os.path.basename(doc.path)))
                if round_number:
                    times[doc.path][index].append(seconds)
            shutil.rmtree(out, ignore_errors=True)
    return times, failed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('convert')
    parser.add_argument('corpus', nargs='?', default=os.environ.get('DOCOVIA_CORPUS', ''))
    parser.add_argument('--rounds', type=int, default=5)
    parser.add_argument('--list', action='store_true', help='print the chosen files and their passwords only')
    args = parser.parse_args()
    if not args.corpus or not os.path.isfile(os.path.join(args.corpus, 'MANIFEST.tsv')):
        print('corpus not found (give it or set DOCOVIA_CORPUS)', file=sys.stderr)
        return 77
    docs = text_docs(args.corpus)
    if args.list:
        for d in docs:
            print('\t'.join([d.path] + d.ours))
        return 0
    with tempfile.TemporaryDirectory(prefix='text-convert-') as work:
        times, failed = measure(docs, os.path.abspath(args.convert), args.rounds, work)
    print(f'{"file":32} {"pages":>5} {"ours best":>9} {"median":>7} {"peer best":>9} {"median":>7} {"peer/ours":>9}')
    sums = [0.0, 0.0, 0.0, 0.0]
    # A file either tool failed on is shown but left out of the sums: a failure's time compares nothing.
    failed_names = {name for _, name in failed}
    summed = []
    for d in docs:
        ours, peer = times[d.path]
        row = [min(ours), statistics.median(ours), min(peer), statistics.median(peer)]
        name = os.path.basename(d.path)
        if name not in failed_names:
            sums = [s + v for s, v in zip(sums, row)]
            summed.append(d)
        print(f'{name[:32]:32} {d.pages:5} {row[0] * 1000:9.1f} {row[1] * 1000:7.1f} '
              f'{row[2] * 1000:9.1f} {row[3] * 1000:7.1f} {row[2] / row[0]:8.2f}x')
    print(f'{"sum (" + str(len(summed)) + " files)":32} {sum(d.pages for d in summed):5} {sums[0] * 1000:9.1f} '
          f'{sums[1] * 1000:7.1f} {sums[2] * 1000:9.1f} {sums[3] * 1000:7.1f} {sums[2] / sums[0]:8.2f}x '
          f'(median {sums[3] / sums[1]:.2f}x)')
    for index, name in sorted(failed):
        print(f'{"docovia-convert" if index == 0 else "mutool convert"} failed on {name} (left out of the sums)')
    return 0


if __name__ == '__main__':
    sys.exit(main())
