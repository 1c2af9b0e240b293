#!/usr/bin/env python3
"""Fingerprints of everything the engine makes from the corpus, to show that a
change which should alter nothing left every output as it was.

For every file of the corpus's MANIFEST.tsv (encrypted ones with their
password) it records, as SHA-256 sums: the text-run lines of every page
(`pdfprobe text FILE all`), the image list of every page with each image's
data (`pdfprobe images FILE all --save`), a 72-dpi PNG of every page
(`pdfprobe render FILE all`) and the RTF that `docovia-convert` writes, its
creation time masked. Exit statuses and error output are part of each record.
A second RTF record masks the data of every JPEG picture (\\jpegblip), and
`record` keeps those pictures in the folder SNAPSHOT.tsv.pictures: where an
RTF differs only in its JPEG data, `compare` decodes the pictures (djpeg of
libjpeg-turbo-progs) and reports how far apart they are: an RTF whose
re-encoded pictures are within one grey level of the kept ones on average
over their samples counts as the same.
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
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from word_recall import password_args  # noqa: E402

CREATION_TIME = re.compile(rb'\{\\creatim[^}]*\}')
# The program's version in the document comment: a new version alone changes
# no output.
VERSION_COMMENT = re.compile(rb'\{\\doccomm Docovia [^}]*\}')
# The hexadecimal data of a JPEG picture, after its size and scale keywords.
JPEG_DATA = re.compile(rb'(\\jpegblip[^ ]*\\picbmp\\picbpp4 )([0-9A-F]*)')
# Mean absolute difference of the decoded samples up to which two JPEG
# pictures count as the same picture.
PICTURE_TOLERANCE = 1.0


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
        masked = (lambda data: VERSION_COMMENT.sub(
            lambda _: b'{version}', CREATION_TIME.sub(lambda _: b'{creation time}', data)))
        out, err = out.replace(work.encode(), b''), err.replace(work.encode(), b'')
        present = os.path.isdir(rtf)
        records['rtf'] = digest(code, out, err, folder_digest(rtf, masked) if present else '')
        pictures = []

        def without_pictures(data):
            for found in JPEG_DATA.finditer(data):
                pictures.append(bytes.fromhex(found.group(2).decode()))
            return JPEG_DATA.sub(lambda m: m.group(1) + b'{jpeg}', masked(data))
        records['rtf-jpeg-masked'] = digest(code, out, err, folder_digest(rtf, without_pictures) if present else '')
    return records, pictures


def picture_folder(store, name):
    return os.path.join(store + '.pictures', name.replace(os.sep, '_'))


def keep_pictures(store, name, pictures):
    folder = picture_folder(store, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for number, picture in enumerate(pictures):
        with open(os.path.join(folder, f'{number}.jpg'), 'wb') as handle:
            handle.write(picture)


def decoded(picture):
    """The header and samples of a JPEG picture decoded to PNM by djpeg."""
    done = subprocess.run(['djpeg', '-pnm'], input=picture, capture_output=True, check=True)
    data = done.stdout
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    return fields, data[at + 1:]


def picture_distance(before, after):
    """(sum, count, max) of the absolute differences of two JPEG pictures' decoded samples; None when
    their sizes differ."""
    (head_before, samples_before), (head_after, samples_after) = decoded(before), decoded(after)
    if head_before != head_after or len(samples_before) != len(samples_after):
        return None
    differences = [abs(a - b) for a, b in zip(samples_before, samples_after)]
    return sum(differences), len(differences), max(differences, default=0)


def compare_pictures(store, name, pictures):
    """How far the file's pictures are from those kept: (re-encoded, pictures, sum, samples, max,
    largest mean of one picture); None when their number or a size differs."""
    folder = picture_folder(store, name)
    if not os.path.isdir(folder) or len(os.listdir(folder)) != len(pictures):
        return None
    changed, total, samples, largest, worst = 0, 0, 0, 0, 0.0
    for number, picture in enumerate(pictures):
        with open(os.path.join(folder, f'{number}.jpg'), 'rb') as handle:
            kept = handle.read()
        if kept == picture:
            continue
        distance = picture_distance(kept, picture)
        if distance is None:
            return None
        changed += 1
        total, samples, largest = total + distance[0], samples + distance[1], max(largest, distance[2])
        worst = max(worst, distance[0] / max(1, distance[1]))
    return changed, len(pictures), total, samples, largest, worst


def within_tolerance(stats):
    return stats is not None and stats[2] <= PICTURE_TOLERANCE * max(1, stats[3])


def describe(stats):
    changed, count, total, samples, largest, worst = stats
    return (f'{changed} of {count} JPEG pictures re-encoded, mean difference {total / max(1, samples):.3f} '
            f'(largest of one picture {worst:.3f}), largest difference {largest}')


def snapshot(bins, corpus):
    with open(os.path.join(corpus, 'MANIFEST.tsv'), encoding='utf-8') as handle:
        lines = handle.read().splitlines()
    header = lines[0].split('\t')
    rows = [dict(zip(header, line.split('\t'))) for line in lines[1:] if line.strip()]
    result, pictures = {}, {}
    with concurrent.futures.ProcessPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        jobs = {pool.submit(fingerprints, bins, os.path.join(corpus, row['file']), password_args(row)): row['file']
                for row in rows}
        for job in concurrent.futures.as_completed(jobs):
            records, pictures[jobs[job]] = job.result()
            for kind, value in records.items():
                result[f"{jobs[job]}\t{kind}"] = value
    return result, pictures


def main():
    if len(sys.argv) not in (4, 5) or sys.argv[1] not in ('record', 'compare'):
        print(__doc__.strip().split('\n\n')[2], file=sys.stderr)
        return 2
    mode, store, bins = sys.argv[1:4]
    corpus = sys.argv[4] if len(sys.argv) == 5 else os.environ.get('DOCOVIA_CORPUS', '')
    if not corpus or not os.path.isfile(os.path.join(corpus, 'MANIFEST.tsv')):
        print('corpus not found (give it or set DOCOVIA_CORPUS)', file=sys.stderr)
        return 77
    now, pictures = snapshot(bins, corpus)
    if mode == 'record':
        with open(store, 'w', encoding='utf-8') as handle:
            handle.writelines(f"{key}\t{now[key]}\n" for key in sorted(now))
        for name, kept in pictures.items():
            keep_pictures(store, name, kept)
        print(f"{len(now)} records written to {store}, their JPEG pictures to {store}.pictures")
        return 0
    with open(store, encoding='utf-8') as handle:
        before = dict(line.rstrip('\n').rsplit('\t', 1) for line in handle if line.strip())
    # An older snapshot has no masked records: only the records it has are compared.
    differ = sorted(key for key in before.keys() | now.keys()
                    if before.get(key) != now.get(key) and key in before)
    close = {}
    for key in differ:
        name, kind = key.split('\t')
        masked_key = f'{name}\trtf-jpeg-masked'
        if kind == 'rtf' and masked_key in before and before[masked_key] == now.get(masked_key):
            close[key] = compare_pictures(store, name, pictures.get(name, []))
    for key in differ:
        label = key.replace(chr(9), ' ')
        if within_tolerance(close.get(key)):
            print(f"pictures only: {label}: {describe(close[key])}")
        elif close.get(key) is not None:
            print(f"differs: {label}: {describe(close[key])}, beyond {PICTURE_TOLERANCE} on average")
        elif not key.endswith('\trtf-jpeg-masked'):
            print(f"differs: {label}")
    beyond = [key for key in differ if not within_tolerance(close.get(key))]
    within = len(differ) - len(beyond)
    measured = [stats for stats in close.values() if stats is not None]
    if measured:
        total, samples = sum(stats[2] for stats in measured), sum(stats[3] for stats in measured)
        print(f"re-encoded JPEG pictures: {sum(stats[0] for stats in measured)}, mean difference "
              f"{total / max(1, samples):.3f} over all their samples, largest difference "
              f"{max(stats[4] for stats in measured)}")
    print(f"{len(before.keys() & now.keys()) - len(differ)} of {len(before)} records identical"
          + (f", {within} differing only in JPEG pictures within {PICTURE_TOLERANCE} grey level on average"
             if within else "")
          + ("" if beyond else ": nothing else differs" if within else ": every output is as it was"))
    return 1 if beyond else 0


if __name__ == '__main__':
    sys.exit(main())
