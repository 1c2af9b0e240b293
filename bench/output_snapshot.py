#!/usr/bin/env python3
"""Fingerprints of everything the engine makes from the corpus, to show that a
change which should alter nothing left every output as it was.

For every file of the corpus's MANIFEST.tsv (encrypted ones with their
password) it records, as SHA-256 sums: the text-run lines of every page
(`pdfprobe text FILE all`), the image list of every page with each image's
data (`pdfprobe images FILE all --save`), a 72-dpi PNG of every page
(`pdfprobe render FILE all`) and the RTF that `docovia-convert` writes, its
creation time masked. Exit statuses and error output are part of each record.

    output_snapshot.py record SNAPSHOT.tsv BIN_DIR [CORPUS]
    output_snapshot.py compare SNAPSHOT.tsv BIN_DIR [CORPUS]

BIN_DIR holds pdfprobe and docovia-convert. `compare` prints every record
that differs and exits 1 when any does; the corpus defaults to
$DOCOVIA_CORPUS, and a missing corpus exits 77.
"""
import concurrent.futures
import hashlib
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from word_recall import password_args  # noqa: E402

CREATION_TIME = re.compile(rb'\{\\creatim[^}]*\}')


def digest(*parts):
    h = hashlib.sha256()
    for part in parts:
        h.update(part if isinstance(part, bytes) else str(part).encode())
        h.update(b'\0')
    return h.hexdigest()


def run(cmd):
    done = subprocess.run(cmd, capture_output=True, timeout=600)
    return done.returncode, done.stdout, done.stderr


def folder_digest(folder, transform=lambda data: data):
    parts = []
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), 'rb') as handle:
            parts += [name, transform(handle.read())]
    return digest(*parts)


def fingerprints(bins, path, pw):
    probe = os.path.join(bins, 'pdfprobe')
    convert = os.path.join(bins, 'docovia-convert')
    records = {}
    code, out, err = run([probe, 'text', path, 'all'] + pw)
    records['text'] = digest(code, out, err)
    with tempfile.TemporaryDirectory() as work:
        saved = os.path.join(work, 'images')
        os.mkdir(saved)
        code, out, err = run([probe, 'images', path, 'all', '--save', saved] + pw)
        records['images'] = digest(code, out.replace(work.encode(), b''), err.replace(work.encode(), b''),
                                   folder_digest(saved))
        pages = os.path.join(work, 'pages')
        os.mkdir(pages)
        code, out, err = run([probe, 'render', path, 'all', '--dpi', '72', '--out',
                              os.path.join(pages, 'p.png')] + pw)
        records['render'] = digest(code, out.replace(work.encode(), b''), err.replace(work.encode(), b''),
                                   folder_digest(pages))
        rtf = os.path.join(work, 'rtf')
        code, out, err = run([convert, '--format', 'rtf', '--out', rtf] + pw + [path])
        masked = (lambda data: CREATION_TIME.sub(lambda _: b'{creation time}', data))
        records['rtf'] = digest(code, out.replace(work.encode(), b''), err.replace(work.encode(), b''),
                                folder_digest(rtf, masked) if os.path.isdir(rtf) else '')
    return records


def snapshot(bins, corpus):
    with open(os.path.join(corpus, 'MANIFEST.tsv'), encoding='utf-8') as handle:
        lines = handle.read().splitlines()
    header = lines[0].split('\t')
    rows = [dict(zip(header, line.split('\t'))) for line in lines[1:] if line.strip()]
    result = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        jobs = {pool.submit(fingerprints, bins, os.path.join(corpus, row['file']), password_args(row)): row['file']
                for row in rows}
        for job in concurrent.futures.as_completed(jobs):
            for kind, value in job.result().items():
                result[f"{jobs[job]}\t{kind}"] = value
    return result


def main():
    if len(sys.argv) not in (4, 5) or sys.argv[1] not in ('record', 'compare'):
        print(__doc__.strip().split('\n\n')[2], file=sys.stderr)
        return 2
    mode, store, bins = sys.argv[1:4]
    corpus = sys.argv[4] if len(sys.argv) == 5 else os.environ.get('DOCOVIA_CORPUS', '')
    if not corpus or not os.path.isfile(os.path.join(corpus, 'MANIFEST.tsv')):
        print('corpus not found (give it or set DOCOVIA_CORPUS)', file=sys.stderr)
        return 77
    now = snapshot(bins, corpus)
    if mode == 'record':
        with open(store, 'w', encoding='utf-8') as handle:
            handle.writelines(f"{key}\t{now[key]}\n" for key in sorted(now))
        print(f"{len(now)} records written to {store}")
        return 0
    with open(store, encoding='utf-8') as handle:
        before = dict(line.rstrip('\n').rsplit('\t', 1) for line in handle if line.strip())
    differ = sorted(key for key in before.keys() | now.keys() if before.get(key) != now.get(key))
    for key in differ:
        print(f"differs: {key.replace(chr(9), ' ')}")
    print(f"{len(before.keys() & now.keys()) - len(differ)} of {len(before)} records identical"
          + ("" if differ else ": every output is as it was"))
    return 1 if differ else 0


if __name__ == '__main__':
    sys.exit(main())
