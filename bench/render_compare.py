#!/usr/bin/env python3
"""Rendering likeness and speed: `pdfprobe render` against the system's
pdftoppm on the corpus.

Likeness: every page's crop box is rendered at 72 dpi by pdfprobe (BMP) and by
pdftoppm (grey PGM scaled to the same pixel size); the mean absolute difference of the
grey levels (0-255) is printed per page, then how many pages stay below 8.
Speed: both tools render every page of every file at 150 dpi, one process per
file, best of ROUNDS; pages per second are printed for each.

Usage: bench/render_compare.py PDFPROBE [CORPUS_DIR] [--rounds N] [--keep DIR]
       [--no-speed] [--only FILE]
The corpus folder defaults to $DOCOVIA_CORPUS; exit status 77 when it is absent.
--keep DIR leaves both images of each page there as PGM files (NAME-PAGE-ours.pgm,
NAME-PAGE-ref.pgm) for a closer look.
"""
import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

THRESHOLD = 8.0


def manifest(corpus):
    """(file, password, pages) of every corpus file."""
    rows = []
    with open(os.path.join(corpus, "MANIFEST.tsv"), encoding="utf-8") as f:
        next(f)
        for line in f:
            cols = line.rstrip("\n").split("\t")
            if len(cols) < 6:
                continue
            name, user, owner, pages = cols[0], cols[3], cols[4], cols[5]
            password = ""
            if user == "?":
                password = owner if owner not in ("?", "-") else ""
            elif user != "-":
                password = user
            try:
                count = int(pages)
            except ValueError:
                continue
            rows.append((name, password, count))
    return rows


def read_bmp_grey(path):
    """Width, height and top-down grey bytes of an uncompressed 24-bit BMP."""
    with open(path, "rb") as f:
        data = f.read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    if bits != 24:
        raise ValueError("%s: %d bits per pixel" % (path, bits))
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(abs(height)):
        row = data[offset + y * stride: offset + y * stride + width * 3]
        b, g, r = row[0::3], row[1::3], row[2::3]
        rows.append(bytes((299 * rr + 587 * gg + 114 * bb + 500) // 1000 for rr, gg, bb in zip(r, g, b)))
    if height > 0:
        rows.reverse()
    return width, abs(height), b"".join(rows)


def netpbm_header(data):
    """The four header fields of a binary PGM or PPM (magic, width, height,
    largest value) and the position of the byte before its pixels."""
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    return fields, pos


def read_pgm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, pos = netpbm_header(data)
    if fields[0] != b"P5":
        raise ValueError("%s: not a grey PGM" % path)
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos + 1: pos + 1 + width * height]


def write_pgm(path, width, height, grey):
    with open(path, "wb") as f:
        f.write(b"P5\n%d %d\n255\n" % (width, height))
        f.write(grey)


def mean_difference(a, b):
    n = min(len(a), len(b))
    if n == 0:
        return 255.0
    return sum(abs(x - y) for x, y in zip(a[:n], b[:n])) / n


def password_args(tool, password):
    if not password:
        return []
    return ["--password", password] if tool == "probe" else ["-upw", password]


def reference(path, page, password, width, height, out):
    """pdftoppm's grey rendering of the page's crop box (as pdfprobe renders it) at width x height."""
    subprocess.run(["pdftoppm", "-q", "-gray", "-cropbox", "-singlefile", "-f", str(page), "-l", str(page),
                    "-scale-to-x", str(width), "-scale-to-y", str(height)]
                   + password_args("poppler", password) + [path, out],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)


def likeness(probe, corpus, files, work, keep):
    results = []
    for name, password, pages in files:
        path = os.path.join(corpus, name)
        for page in range(1, pages + 1):
            ours = os.path.join(work, "ours.bmp")
            ref = os.path.join(work, "ref")
            for stale in (ours, ref + ".pgm"):
                if os.path.exists(stale):
                    os.remove(stale)
            subprocess.run([probe, "render", path, str(page), "--dpi", "72", "--out", ours]
                           + password_args("probe", password),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
            if not os.path.exists(ours):
                results.append((name, page, None, "no output from pdfprobe"))
                continue
            width, height, grey = read_bmp_grey(ours)
            # The scale is given for the unturned page: a turned page is asked again with the sides swapped.
            for x, y in ((width, height), (height, width)):
                reference(path, page, password, x, y, ref)
                if not os.path.exists(ref + ".pgm"):
                    break
                rw, rh, rgrey = read_pgm(ref + ".pgm")
                if (rw, rh) == (width, height):
                    break
            if not os.path.exists(ref + ".pgm"):
                results.append((name, page, None, "no output from pdftoppm"))
                continue
            note = "" if (rw, rh) == (width, height) else "sizes %dx%d and %dx%d" % (width, height, rw, rh)
            diff = mean_difference(grey, rgrey)
            results.append((name, page, diff, note))
            if keep:
                stem = os.path.join(keep, "%s-%d" % (os.path.splitext(name)[0], page))
                write_pgm(stem + "-ours.pgm", width, height, grey)
                shutil.copyfile(ref + ".pgm", stem + "-ref.pgm")
    return results


def timed(commands):
    start = time.perf_counter()
    for command in commands:
        subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
    return time.perf_counter() - start


def speed(probe, corpus, files, work, rounds):
    probe_runs, poppler_runs = [], []
    for name, password, _ in files:
        path = os.path.join(corpus, name)
        probe_runs.append([probe, "render", path, "all", "--dpi", "150", "--out", os.path.join(work, "p.bmp")]
                          + password_args("probe", password))
        poppler_runs.append(["pdftoppm", "-q", "-cropbox", "-r", "150"] + password_args("poppler", password)
                            + [path, os.path.join(work, "r")])
    best_probe = min(timed(probe_runs) for _ in range(rounds))
    best_poppler = min(timed(poppler_runs) for _ in range(rounds))
    return best_probe, best_poppler


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("probe")
    parser.add_argument("corpus", nargs="?", default=os.environ.get("DOCOVIA_CORPUS", ""))
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--keep")
    parser.add_argument("--no-speed", action="store_true")
    parser.add_argument("--only")
    args = parser.parse_args()
    if not args.corpus or not os.path.isfile(os.path.join(args.corpus, "MANIFEST.tsv")):
        print("corpus not found (give it or set DOCOVIA_CORPUS)", file=sys.stderr)
        return 77
    if shutil.which("pdftoppm") is None:
        print("pdftoppm (poppler-utils) is needed", file=sys.stderr)
        return 1
    files = manifest(args.corpus)
    if args.only:
        files = [f for f in files if f[0] == args.only]
    if args.keep:
        os.makedirs(args.keep, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        results = likeness(args.probe, args.corpus, files, work, args.keep)
        print("%-60s %5s %8s" % ("file", "page", "diff"))
        for name, page, diff, note in results:
            shown = "-" if diff is None else "%.2f" % diff
            print("%-60s %5d %8s %s" % (name, page, shown, note))
        below = sum(1 for r in results if r[2] is not None and r[2] < THRESHOLD)
        print("%d of %d pages below %g (%.1f %%)" % (below, len(results), THRESHOLD,
                                                    100.0 * below / max(1, len(results))))
        worst = sorted((r for r in results if r[2] is not None), key=lambda r: -r[2])[:3]
        print("worst: " + ", ".join("%s p%d %.2f" % (r[0], r[1], r[2]) for r in worst))
        if not args.no_speed:
            pages = sum(f[2] for f in files)
            probe_time, poppler_time = speed(args.probe, args.corpus, files, work, args.rounds)
            print("%d files, %d pages at 150 dpi, best of %d rounds" % (len(files), pages, args.rounds))
            print("pdfprobe render: %7.3f s %8.1f pages/s" % (probe_time, pages / probe_time))
            print("pdftoppm       : %7.3f s %8.1f pages/s" % (poppler_time, pages / poppler_time))
    return 0


if __name__ == "__main__":
    sys.exit(main())
