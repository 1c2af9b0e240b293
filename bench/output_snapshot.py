#!/usr/bin/env python3
"""Fingerprints of everything the engine makes from the corpus, to show that a
change which should alter nothing left every output as it was.

For every file of the corpus's MANIFEST.tsv (encrypted ones with their
password) it records, as SHA-256 sums: the text-run lines of every page
(`pdfprobe text FILE all`), the image list of every page with each image's
data (`pdfprobe images FILE all --save`), a 72-dpi PNG of every page
(`pdfprobe render FILE all`) and the RTF that `docovia-convert` writes, its
creation time masked. Exit statuses and error output are part of each record.
A rendered page counts by what it shows, not by how it was compressed: its
record holds the PNG's chunks other than IDAT and its decoded rows, so a
change of row filters or deflate level alone leaves it as it was.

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
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from word_recall import password_args  # noqa: E402

CREATION_TIME = re.compile(rb'\{\\creatim[^}]*\}')


def digest(*parts):
    h = hashlib.sha256()
    for part in parts:
        h.update(part if isinstance(part, bytes) else str(part).encode())
        h.update(b'\0')
    return h.hexdigest()


PNG_SIGNATURE = b'\x89PNG\r\n\x1a\n'
# Channels per pixel of each PNG colour type.
PNG_CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


def unfilter(kind, row, prev, bpp):
    """Undoes one PNG row filter in place; row and prev are bytearrays."""
    n = len(row)
    if kind == 1:
        for i in range(bpp, n):
            row[i] = (row[i] + row[i - bpp]) & 255
    elif kind == 2:
        for i in range(n):
            row[i] = (row[i] + prev[i]) & 255
    elif kind == 3:
        for i in range(bpp):
            row[i] = (row[i] + (prev[i] >> 1)) & 255
        for i in range(bpp, n):
            row[i] = (row[i] + ((row[i - bpp] + prev[i]) >> 1)) & 255
    elif kind == 4:
        for i in range(n):
            a = row[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
            row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    elif kind != 0:
        raise ValueError(f'unknown PNG filter {kind}')


def png_pixels(data):
    """The chunks of a PNG other than IDAT, then its unfiltered rows; the
    file's bytes as they are when it is not a PNG this can decode."""
    if not data.startswith(PNG_SIGNATURE):
        return data
    at, chunks, idat = len(PNG_SIGNATURE), [], []
    while at + 8 <= len(data):
        length, kind = struct.unpack('>I4s', data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b'IDAT':
            idat.append(body)
        else:
            chunks.append(kind + body)
        if kind == b'IEND':
            break
    header = next((c[4:] for c in chunks if c.startswith(b'IHDR')), b'')
    if len(header) != 13:
        return data
    width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', header)
    if interlace != 0 or colour not in PNG_CHANNELS:
        return data
    try:
        raw = zlib.decompress(b''.join(idat))
    except zlib.error:
        return data
    channels = PNG_CHANNELS[colour]
    bpp = max(1, channels * depth // 8)
    stride = (width * channels * depth + 7) // 8
    prev = bytearray(stride)
    rows = []
    for y in range(height):
        start = y * (stride + 1)
        if start + 1 + stride > len(raw):
            return data
        row = bytearray(raw[start + 1:start + 1 + stride])
        unfilter(raw[start], row, prev, bpp)
        rows.append(bytes(row))
        prev = row
    return b'\0'.join(chunks) + b'\0' + b''.join(rows) + raw[height * (stride + 1):]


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
                                   folder_digest(pages, png_pixels))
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
    with concurrent.futures.ProcessPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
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
