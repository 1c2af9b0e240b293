#!/usr/bin/env python3
"""JBIG2 decoding speed: every JBIG2 image of the corpus decoded by our engine
(`pdfprobe images FILE PAGE --save DIR`, which decodes each image of the page
and writes it), by jbig2dec (the image's stream and global segments as
extracted by `pdfimages -jbig2`, written as PBM) and by pdfimages (its own
decoding, written as PBM). The three run in turn on each image, ROUNDS times;
the best time per image and tool counts. Megapixels per second are printed
per image and over all images; process start-up is part of every time.

Usage: bench/jbig2_bench.py PDFPROBE [CORPUS_DIR] [--rounds N]
The corpus folder defaults to $DOCOVIA_CORPUS; exit status 77 when it, jbig2dec
or pdfimages is absent.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time


def jbig2_images(corpus):
    """(pdf, page, image number, width, height) of every JBIG2 image."""
    found = []
    for name in sorted(os.listdir(corpus)):
        if not name.endswith(".pdf"):
            continue
        path = os.path.join(corpus, name)
        run = subprocess.run(["pdfimages", "-list", path], capture_output=True, text=True, errors="replace")
        for line in run.stdout.splitlines()[2:]:
            cols = line.split()
            if len(cols) > 8 and cols[8] == "jbig2" and cols[2] == "image":
                found.append((path, int(cols[0]), int(cols[1]), int(cols[3]), int(cols[4])))
    return found


def timed(args):
    start = time.perf_counter()
    run = subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start, run.returncode


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("pdfprobe")
    parser.add_argument("corpus", nargs="?", default=os.environ.get("DOCOVIA_CORPUS", ""))
    parser.add_argument("--rounds", type=int, default=5)
    args = parser.parse_args()
    if not args.corpus or not os.path.isdir(args.corpus) or not shutil.which("jbig2dec") or not shutil.which("pdfimages"):
        print("corpus, jbig2dec or pdfimages missing")
        return 77
    images = jbig2_images(args.corpus)
    if not images:
        print("no JBIG2 image in the corpus")
        return 77
    work = tempfile.mkdtemp(prefix="jbig2-bench-")
    tools = ("ours", "jbig2dec", "pdfimages")
    totals = dict.fromkeys(tools, 0.0)
    megapixels = 0.0
    try:
        print("%-50s %9s %10s %10s %10s" % ("image", "Mpixels", "ours", "jbig2dec", "pdfimages"))
        for path, page, number, width, height in images:
            base = os.path.splitext(os.path.basename(path))[0]
            prefix = os.path.join(work, base)
            subprocess.run(["pdfimages", "-jbig2", "-f", str(page), "-l", str(page), path, prefix],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            # pdfimages numbers the images of the page range from 0.
            stream = "%s-%03d.jb2e" % (prefix, 0)
            globals_ = "%s-%03d.jb2g" % (prefix, 0)
            commands = {
                "ours": [args.pdfprobe, "images", path, str(page), "--save", os.path.join(work, "ours")],
                "jbig2dec": ["jbig2dec", "-q", "-e", "-t", "pbm", "-o", os.path.join(work, "ref.pbm")]
                + ([globals_] if os.path.exists(globals_) else []) + [stream],
                "pdfimages": ["pdfimages", "-f", str(page), "-l", str(page), path, os.path.join(work, "decoded")],
            }
            os.makedirs(os.path.join(work, "ours"), exist_ok=True)
            best = dict.fromkeys(tools, float("inf"))
            for _ in range(args.rounds):
                for tool in tools:
                    seconds, _ = timed(commands[tool])
                    best[tool] = min(best[tool], seconds)
            mp = width * height / 1e6
            megapixels += mp
            for tool in tools:
                totals[tool] += best[tool]
            print("%-50s %9.3f %10.2f %10.2f %10.2f" % ("%s p%d #%d" % (base, page, number), mp,
                  mp / best["ours"], mp / best["jbig2dec"], mp / best["pdfimages"]))
        print("%-50s %9.3f %10.2f %10.2f %10.2f" % ("all %d images (Mpixels/s)" % len(images), megapixels,
              megapixels / totals["ours"], megapixels / totals["jbig2dec"], megapixels / totals["pdfimages"]))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
