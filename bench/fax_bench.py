#!/usr/bin/env python3
"""Fax image decoding speed: our decoder (build/bin/fax_bench) against
pdfimages (poppler-utils) on every CCITT fax image XObject of the corpus.

The fax images are found with `pdfimages -list` (inline images are left out:
the engine decodes those only while drawing a page). Each round runs, in turn,
fax_bench on every file (one process per file: open, then decode each fax
image for drawing) and pdfimages on the pages that show them (one process per
page: open, decode, write PBM files to a temporary folder). The best round of
each side is reported as megapixels per second of fax images, with process
start and document opening included on both sides; fax_bench's own timing of
the decodes alone is printed as well. pdfimages also extracts the other images
of those pages; their share is printed.

Usage: bench/fax_bench.py FAX_BENCH [CORPUS_DIR] [--rounds N]
The corpus folder defaults to $DOCOVIA_CORPUS; exit status 77 when it or
pdfimages is absent.
"""
import argparse
import collections
import os
import shutil
import subprocess
import sys
import tempfile
import time


def listed_images(path):
    """(page, kind, width, height, encoding, object) of every image pdfimages lists."""
    run = subprocess.run(["pdfimages", "-list", path], capture_output=True, text=True, errors="replace")
    rows = []
    for line in run.stdout.splitlines()[2:]:
        cols = line.split()
        if len(cols) >= 11 and cols[0].isdigit():
            rows.append((int(cols[0]), cols[2], int(cols[3]), int(cols[4]), cols[8], cols[10]))
    return rows


def fax_files(corpus):
    """{file: (fax pages, fax megapixels, other megapixels on those pages)}."""
    found = {}
    for name in sorted(os.listdir(corpus)):
        if not name.lower().endswith(".pdf"):
            continue
        rows = listed_images(os.path.join(corpus, name))
        fax = [r for r in rows if r[4] == "ccitt" and r[5] != "[inline]"]
        if not fax:
            continue
        pages = sorted({r[0] for r in fax})
        others = [r for r in rows if r[0] in pages and r not in fax]
        found[name] = (pages, sum(r[2] * r[3] for r in fax) / 1e6, sum(r[2] * r[3] for r in others) / 1e6)
    return found


def timed(args):
    start = time.perf_counter()
    run = subprocess.run(args, capture_output=True, text=True, errors="replace")
    return time.perf_counter() - start, run


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("fax_bench")
    parser.add_argument("corpus", nargs="?", default=os.environ.get("DOCOVIA_CORPUS", ""))
    parser.add_argument("--rounds", type=int, default=5)
    opts = parser.parse_args()
    if not opts.corpus or not os.path.isdir(opts.corpus) or shutil.which("pdfimages") is None:
        print("corpus or pdfimages not available")
        return 77
    files = fax_files(opts.corpus)
    if not files:
        print("no fax images in the corpus")
        return 77
    megapixels = sum(v[1] for v in files.values())
    others = sum(v[2] for v in files.values())
    best = collections.defaultdict(lambda: float("inf"))
    decode_only = collections.defaultdict(lambda: float("inf"))
    out = tempfile.mkdtemp(prefix="fax_bench_")
    try:
        for _ in range(opts.rounds):
            for name, (pages, _, _) in files.items():
                path = os.path.join(opts.corpus, name)
                spent, run = timed([opts.fax_bench, path])
                if run.returncode != 0:
                    print(f"fax_bench failed on {name}: {run.stderr.strip()}")
                    return 1
                best["ours", name] = min(best["ours", name], spent)
                decode_only[name] = min(decode_only[name], sum(float(l.split()[-1]) for l in run.stdout.splitlines()))
                spent = 0.0
                for page in pages:
                    seconds, _ = timed(["pdfimages", "-f", str(page), "-l", str(page), path, os.path.join(out, "img")])
                    spent += seconds
                best["pdfimages", name] = min(best["pdfimages", name], spent)
                for leftover in os.listdir(out):
                    os.remove(os.path.join(out, leftover))
    finally:
        shutil.rmtree(out, ignore_errors=True)

    print(f"{'file':40} {'fax MP':>8} {'ours s':>9} {'pdfimages s':>12} {'decode s':>9}")
    for name, (pages, mp, _) in files.items():
        print(f"{name:40} {mp:8.2f} {best['ours', name]:9.4f} {best['pdfimages', name]:12.4f} {decode_only[name]:9.5f}")
    ours = sum(best["ours", n] for n in files)
    theirs = sum(best["pdfimages", n] for n in files)
    decode = sum(decode_only.values())
    print(f"\n{len(files)} files, {megapixels:.2f} megapixels of fax images "
          f"(pdfimages also extracts {others:.2f} megapixels of other images on those pages)")
    print(f"ours (process):      {megapixels / ours:8.1f} MP/s")
    print(f"pdfimages (process): {megapixels / theirs:8.1f} MP/s")
    print(f"ratio ours / pdfimages: {theirs / ours:.2f}")
    print(f"ours, decoding alone: {megapixels / decode:8.1f} MP/s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
