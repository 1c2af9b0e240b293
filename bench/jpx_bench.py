#!/usr/bin/env python3
"""JPEG 2000 decoding speed: every JPEG 2000 image of the corpus decoded by
the engine and by opj_decompress (libopenjp2-tools), in one run.

The images are found with `pdfimages -list` and extracted as they are stored
with `pdfimages -jp2` (poppler-utils); a bare codestream is named .j2k so that
opj_decompress reads it. build/bin/jpx_bench then decodes each image in turn
three ways: in its own process, as a child process per decode (start-up
included), and through opj_decompress as a process (raw samples written to a
temporary file; the tool also reports its own decode time, in whole
milliseconds, so only for decodes of 5 ms and more). Megapixels per second
are printed per image and over all images, with the ratios ours / peer.

Usage: bench/jpx_bench.py JPX_BENCH [CORPUS_DIR] [--min-time SECONDS]
The corpus folder defaults to $DOCOVIA_CORPUS; exit status 77 when it or a
needed tool is absent.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile


def jpx_files(corpus):
    """Corpus PDFs with at least one image stored as JPEG 2000."""
    for name in sorted(os.listdir(corpus)):
        if not name.endswith(".pdf"):
            continue
        run = subprocess.run(["pdfimages", "-list", os.path.join(corpus, name)], capture_output=True, text=True,
                             errors="replace", timeout=120)
        if any(len(cols) > 8 and cols[8] == "jpx" for cols in (l.split() for l in run.stdout.splitlines()[2:])):
            yield name


def extract(corpus, names, folder):
    """The JPEG 2000 images of the files as stored, named for opj_decompress."""
    images = []
    for name in names:
        root = os.path.join(folder, name[:-4])
        subprocess.run(["pdfimages", "-jp2", os.path.join(corpus, name), root], capture_output=True, timeout=120)
        for out in sorted(os.listdir(folder)):
            path = os.path.join(folder, out)
            if not out.startswith(os.path.basename(root) + "-") or not out.endswith(".jp2"):
                continue
            with open(path, "rb") as f:
                head = f.read(4)
            if head == b"\xff\x4f\xff\x51":
                os.rename(path, path[:-4] + ".j2k")
                path = path[:-4] + ".j2k"
            images.append(path)
    return images


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("bench")
    parser.add_argument("corpus", nargs="?", default=os.environ.get("DOCOVIA_CORPUS", ""))
    parser.add_argument("--min-time", default="0.5")
    args = parser.parse_args()
    if not args.corpus or not os.path.isdir(args.corpus):
        print("corpus not found (give it or set DOCOVIA_CORPUS)", file=sys.stderr)
        sys.exit(77)
    for tool in ("pdfimages", "opj_decompress"):
        if shutil.which(tool) is None:
            print(f"{tool} is needed", file=sys.stderr)
            sys.exit(77)
    with tempfile.TemporaryDirectory(prefix="docovia-jpx-") as folder:
        images = extract(args.corpus, list(jpx_files(args.corpus)), folder)
        if not images:
            print("no JPEG 2000 images in the corpus", file=sys.stderr)
            sys.exit(77)
        run = subprocess.run([args.bench, f"--benchmark_min_time={args.min_time}", "--benchmark_format=json"] + images,
                             capture_output=True, text=True, check=True)
    rows = {b["name"].removesuffix("/real_time"): b for b in json.loads(run.stdout)["benchmarks"]}
    kinds = ("docovia", "docovia-process", "opj_decompress")
    print(f"{'image':28} {'ours':>9} {'ours proc':>9} {'opj proc':>9} {'opj codec':>9}   MP/s")
    keys = kinds + ("codec",)
    # Over all images: the megapixels decoded over the time their decodes took.
    totals = {k: [0.0, 0.0] for k in keys + ("same",)}
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    for path in images:
        name = os.path.basename(path)
        got = [rows.get(f"{k}/{name}") for k in kinds]
        if any(r is None or r.get("error_occurred") for r in got):
            print(f"{name:28} skipped ({' '.join(r.get('error_message', '') for r in got if r)})")
            continue
        rates = [r["MP/s"] for r in got] + [got[2].get("codec_MP/s", 0.0)]
        print(f"{name:28} " + " ".join(f"{v:9.2f}" for v in rates))
        megapixels = got[0]["MP/s"] * got[0]["real_time"] * scale[got[0]["time_unit"]]
        for key, rate in zip(keys, rates):
            if rate > 0:
                totals[key][0] += megapixels
                totals[key][1] += megapixels / rate
        # Ours over the same images as the tool's own decode time.
        if rates[3] > 0:
            totals["same"][0] += megapixels
            totals["same"][1] += megapixels / rates[0]
    overall = {k: (mp / t if t else 0.0) for k, (mp, t) in totals.items()}
    print(f"{'all images':28} " + " ".join(f"{overall[k]:9.2f}" for k in keys))
    if overall["opj_decompress"] and overall["codec"]:
        print(f"ratio ours / opj_decompress: in process / its reported decode time "
              f"{overall['same'] / overall['codec']:.2f}; process / process "
              f"{overall['docovia-process'] / overall['opj_decompress']:.2f}")

if __name__ == "__main__":
    main()
