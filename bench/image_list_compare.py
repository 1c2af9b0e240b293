#!/usr/bin/env python3
"""Images per page: `pdfprobe images FILE all` against `pdfimages -list`
(poppler-utils) over the corpus. Prints one row per page where either tool
finds an image, with the reason for each difference: pdfimages also lists
masks (smask, mask rows) and inline images, which the page image list
leaves out by design.

Usage: bench/image_list_compare.py PDFPROBE [CORPUS_DIR]
Exit status 1 when a difference has no known reason.
"""
import collections
import csv
import os
import subprocess
import sys


def manifest(corpus):
    with open(os.path.join(corpus, "MANIFEST.tsv"), newline="") as f:
        for row in csv.DictReader(f, delimiter="\t"):
            pw = row["user_password"] if row["user_password"] not in ("-", "?") else ""
            if not pw and row["owner_password"] not in ("-", "?"):
                pw = row["owner_password"]
            yield row["file"], pw


def ours(probe, path, password):
    args = [probe, "images", path, "all"] + (["--password", password] if password else [])
    run = subprocess.run(args, capture_output=True, text=True, errors="replace", timeout=600)
    counts = {}
    for line in run.stdout.splitlines():
        if line.startswith("page ") and line.endswith(" images"):
            page, count = line[5:-7].split(": ")
            counts[int(page)] = int(count)
    return counts, run.returncode


def theirs(path, password):
    args = ["pdfimages", "-list"] + (["-upw", password] if password else []) + [path]
    run = subprocess.run(args, capture_output=True, text=True, errors="replace", timeout=600)
    rows = collections.defaultdict(list)
    for line in run.stdout.splitlines()[2:]:
        cols = line.split()
        if len(cols) >= 11:
            rows[int(cols[0])].append((cols[2], cols[8], cols[10]))
    return rows


def reasons(rows):
    """The listed images pdfimages counts and ours does not, by reason."""
    why = collections.Counter()
    for kind, enc, obj in rows:
        if kind in ("smask", "mask"):
            why["masks"] += 1
        elif obj == "[inline]":
            why["inline"] += 1
    return why


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    probe = sys.argv[1]
    corpus = sys.argv[2] if len(sys.argv) > 2 else os.environ.get("DOCOVIA_CORPUS", "")
    if not corpus or not os.path.isfile(os.path.join(corpus, "MANIFEST.tsv")):
        print("corpus not found (give it or set DOCOVIA_CORPUS)", file=sys.stderr)
        sys.exit(77)
    print(f"{'file':44} {'page':>4} {'ours':>5} {'pdfimages':>9}  reason")
    unexplained = 0
    for name, password in manifest(corpus):
        path = os.path.join(corpus, name)
        mine, status = ours(probe, path, password)
        if status != 0:
            print(f"{name:44} pdfprobe ended with status {status}")
            unexplained += 1
        listed = theirs(path, password)
        for page in sorted(set(mine) | set(listed)):
            a, rows = mine.get(page, 0), listed.get(page, [])
            if a == 0 and not rows:
                continue
            why = reasons(rows)
            expected = len(rows) - sum(why.values())
            text = ", ".join(f"{n} {r}" for r, n in sorted(why.items()))
            if a != expected:
                text = (text + "; " if text else "") + "UNEXPLAINED"
                unexplained += 1
            print(f"{name:44} {page:>4} {a:>5} {len(rows):>9}  {text}")
    print(f"unexplained differences: {unexplained}")
    sys.exit(1 if unexplained else 0)


if __name__ == "__main__":
    main()
