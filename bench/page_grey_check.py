#!/usr/bin/env python3
"""The corpus conversions as an office program shows them, against pdftoppm:
the mean grey difference of every file's first pages, recorded before a change
and compared after it.

    page_grey_check.py record OUT.tsv BIN_DIR [CORPUS_DIR] [--format docx|rtf]
                       [--jobs N] [--pages N] [--only NAME]...
    page_grey_check.py compare BEFORE.tsv AFTER.tsv

`record` takes every file of the corpus's MANIFEST.tsv (encrypted ones with
their password) and
- converts its first N pages (--pages, default 10) with BIN_DIR/docovia-convert
  --format docx (or rtf), one run per file in a folder of its own, limited to
  CONVERT_TIMEOUT s; the first N pages of a document render the same whether
  the rest of the file was converted or not, and a whole 100-page file takes
  the office program minutes;
- turns the document into PDF with LibreOffice (soffice --headless), each
  worker with a profile folder of its own, removed at the end, limited to
  OFFICE_TIMEOUT s per file;
- renders the first N pages of the original (pdftoppm -r 50 -gray -cropbox,
  with the password) and of LibreOffice's PDF at 50 dpi, and compares page i
  with page i: the mean absolute difference of the grey levels (0-255) over the
  page. Where the office page has another pixel size than the original's, it
  is rendered again scaled to the original's width and height (as
  bench/metafile_check.py does), so a page of another size or orientation counts
  by how far its stretched picture is from the original. An office page that is
  missing or cannot be brought to that size (pdftoppm scales a page turned by
  /Rotate before turning it), or a document that could not be made, counts as
  a white page.
It writes a row per file: name, pages compared, mean grey difference (the mean
of the page means), the worst page and its difference, and a status ("ok", or
what failed; a failure is recorded, not fatal). Files run side by side with
--jobs (default 3). The corpus folder defaults to $DOCOVIA_CORPUS; exit status
77 when it is absent.

`compare` prints a table per file (before, after, change), marks every file
whose figure rose by more than RISE_LIMIT grey levels, that was measured
before and not after (a file left out of one record, as with --only, is only
named), or whose status after is neither "ok" nor what it was
before (a failed conversion's white pages can be nearer a sparse page than the
conversion was), prints the mean over the files measured in both, and exits 1
when any file is so marked.

Standard library only; soffice (libreoffice-writer-nogui) and pdftoppm
(poppler-utils) come with scripts/setup.sh. For a change:
    python3 bench/page_grey_check.py record /tmp/before.tsv BIN_DIR_BEFORE ../shared/corpus --jobs 3
    python3 bench/page_grey_check.py record /tmp/after.tsv build/bin ../shared/corpus --jobs 3
    python3 bench/page_grey_check.py compare /tmp/before.tsv /tmp/after.tsv
"""
import argparse
import concurrent.futures
import csv
import glob
import os
import queue
import re
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from convert_check import run_measured  # noqa: E402
from metafile_check import poppler_passwords, reference  # noqa: E402
from render_compare import manifest, mean_difference, password_args, read_pgm  # noqa: E402

DPI = 50
WHITE = 255
CONVERT_TIMEOUT = 600
OFFICE_TIMEOUT = 300
RENDER_TIMEOUT = 300
RISE_LIMIT = 1.0
COLUMNS = ["file", "pages", "mean", "worst_page", "worst", "status"]
PAGE_FILE = re.compile(r"-(\d+)\.pgm$")


def last_line(text):
    """The last line of a program's error output, fit for a TSV cell."""
    lines = [line.strip() for line in text.splitlines() if line.strip()]
    return re.sub(r"\s+", " ", lines[-1])[:160] if lines else ""


def failure(what, code, errors):
    reason = "no answer within the time limit" if code is None else "exit %d" % code
    detail = last_line(errors)
    return "%s failed (%s%s)" % (what, reason, ": " + detail if detail else "")


def convert(bin_dir, fmt, path, password, pages, outdir):
    """(the document docovia-convert made, or None; the reason when it made none)."""
    command = [os.path.join(bin_dir, "docovia-convert"), "--format", fmt, "--pages", "1-%d" % pages,
               "--out", outdir] + password_args("probe", password) + [path]
    code, _, _, _, errors = run_measured(command, CONVERT_TIMEOUT)
    made = glob.glob(os.path.join(glob.escape(outdir), "*." + fmt))
    if code == 0 and made:
        return made[0], ""
    return None, failure("docovia-convert", code, errors)


def office_pdf(document, outdir, profile):
    """(LibreOffice's PDF of the document, or None; the reason when it made none)."""
    command = ["soffice", "-env:UserInstallation=file://" + profile, "--headless", "--norestore",
               "--convert-to", "pdf", "--outdir", outdir, document]
    code, _, _, _, errors = run_measured(command, OFFICE_TIMEOUT)
    pdf = os.path.join(outdir, os.path.splitext(os.path.basename(document))[0] + ".pdf")
    if code == 0 and os.path.isfile(pdf):
        return pdf, ""
    return None, failure("LibreOffice", code, errors)


def render(path, pages, password, prefix):
    """{page: (width, height, grey)} of the first pages of path at DPI, by pdftoppm."""
    for arguments in poppler_passwords(password):
        for stale in glob.glob(glob.escape(prefix) + "-*.pgm"):
            os.remove(stale)
        command = ["pdftoppm", "-q", "-r", str(DPI), "-gray", "-cropbox", "-f", "1", "-l", str(pages)]
        run_measured(command + arguments + [path, prefix], RENDER_TIMEOUT)
        rendered = {}
        for name in glob.glob(glob.escape(prefix) + "-*.pgm"):
            match = PAGE_FILE.search(name)
            if match:
                rendered[int(match.group(1))] = read_pgm(name)
        if rendered:
            return rendered
    return {}


def page_difference(original, office, pdf, page, work):
    """Mean grey difference of the office page against the original page."""
    width, height, grey = original
    if office is not None and office[:2] != (width, height):
        office = reference(pdf, page, "", width, height, os.path.join(work, "scaled"))
    if office is None or office[:2] != (width, height):
        return mean_difference(grey, bytes([WHITE]) * len(grey))
    return mean_difference(grey, office[2])


def office_pages(args, path, password, pages, profiles, work):
    """({page: (width, height, grey)} of the conversion as LibreOffice prints it, its PDF or None, the reason
    when there is none)."""
    document, status = convert(args.bin_dir, args.format, path, password, pages, os.path.join(work, "converted"))
    if not document:
        return {}, None, status
    profile = profiles.get()
    try:
        pdf, status = office_pdf(document, os.path.join(work, "office"), profile)
    finally:
        profiles.put(profile)
    if not pdf:
        return {}, None, status
    return render(pdf, pages, "", os.path.join(work, "office-page")), pdf, ""


def measure(row, args, profiles, top):
    """The record of one corpus file."""
    name, password, count = row
    path = os.path.join(args.corpus, name)
    pages = min(args.pages, count)
    record = {"file": name, "pages": 0, "mean": "-", "worst_page": "-", "worst": "-"}
    work = tempfile.mkdtemp(prefix="file-", dir=top)
    try:
        original = render(path, pages, password, os.path.join(work, "original"))
        if not original:
            record["status"] = "pdftoppm rendered no page of the original"
            return record
        office, pdf, status = office_pages(args, path, password, pages, profiles, work)
        differences = {page: page_difference(original[page], office.get(page), pdf, page, work)
                       for page in sorted(original)}
    finally:
        shutil.rmtree(work, ignore_errors=True)
    notes = [status] if status else []
    if pdf and len(office) < len(original):
        notes.append("the office PDF has %d of the %d pages" % (len(office), len(original)))
    if len(original) < pages:
        notes.append("pdftoppm rendered %d of %d pages" % (len(original), pages))
    worst = max(differences, key=differences.get)
    record.update({"pages": len(differences), "mean": "%.2f" % (sum(differences.values()) / len(differences)),
                   "worst_page": str(worst), "worst": "%.2f" % differences[worst],
                   "status": "; ".join(notes) or "ok"})
    return record


def write_records(path, records):
    with open(path, "w", encoding="utf-8", newline="") as handle:
        writer = csv.DictWriter(handle, COLUMNS, delimiter="\t", quoting=csv.QUOTE_NONE, escapechar="\\",
                                lineterminator="\n")
        writer.writeheader()
        writer.writerows(records)


def read_records(path):
    with open(path, encoding="utf-8") as handle:
        return {r["file"]: r for r in csv.DictReader(handle, delimiter="\t", quoting=csv.QUOTE_NONE)}


def record_command(args):
    if not args.corpus or not os.path.isfile(os.path.join(args.corpus, "MANIFEST.tsv")):
        print("corpus not found (give it or set DOCOVIA_CORPUS)", file=sys.stderr)
        return 77
    missing = [tool for tool in ("soffice", "pdftoppm") if shutil.which(tool) is None]
    if not os.access(os.path.join(args.bin_dir, "docovia-convert"), os.X_OK):
        missing.append(os.path.join(args.bin_dir, "docovia-convert"))
    if missing:
        print("missing: %s" % ", ".join(missing), file=sys.stderr)
        return 1
    rows = [r for r in manifest(args.corpus) if not args.only or r[0] in args.only]
    start = time.monotonic()
    top = tempfile.mkdtemp(prefix="page-grey-")
    try:
        profiles = queue.Queue()
        for worker in range(args.jobs):
            profiles.put(os.path.join(top, "profile-%d" % worker))
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            futures = [pool.submit(measure, row, args, profiles, top) for row in rows]
            for done, future in enumerate(concurrent.futures.as_completed(futures), 1):
                r = future.result()
                print("[%d/%d] %s: %s (%s) at %.0f s" % (done, len(rows), r["file"], r["mean"], r["status"],
                                                          time.monotonic() - start), file=sys.stderr)
        records = [future.result() for future in futures]
    finally:
        shutil.rmtree(top, ignore_errors=True)
    write_records(args.out, records)
    measured = [float(r["mean"]) for r in records if r["mean"] != "-"]
    failed = [r for r in records if r["status"] != "ok"]
    print("%d files, %d measured, mean %.2f grey levels, %d with a note, %.0f s" % (
        len(records), len(measured), sum(measured) / max(1, len(measured)), len(failed), time.monotonic() - start))
    for r in failed:
        print("  %s: %s" % (r["file"], r["status"]))
    return 0


def figure(record):
    return None if record is None or record["mean"] == "-" else float(record["mean"])


def compare_command(args):
    before, after = read_records(args.before), read_records(args.after)
    names = list(before) + [n for n in after if n not in before]
    print("%-50s %8s %8s %8s" % ("file", "before", "after", "change"))
    marked, pairs = 0, []
    for name in names:
        old, new = figure(before.get(name)), figure(after.get(name))
        mark = ""
        if old is not None and new is not None:
            pairs.append((old, new))
            if new - old > RISE_LIMIT:
                mark = "  << rose by more than %g" % RISE_LIMIT
        elif old is not None and name in after:
            mark = "  << not measured after: %s" % after[name]["status"]
        if not mark and name in after and after[name]["status"] not in ("ok", before.get(name, {}).get("status")):
            # A document that could not be made counts as white pages, which can be closer to a sparse page
            # than the conversion was: a new failure is marked whatever its figure.
            mark = "  << new status: %s" % after[name]["status"]
        marked += 1 if mark else 0
        shown = ["-" if v is None else "%.2f" % v for v in (old, new)]
        change = "%+.2f" % (new - old) if old is not None and new is not None else "-"
        note = "" if mark or (name in before and name in after) else "  (not recorded %s)" % (
            "after" if name in before else "before")
        print("%-50s %8s %8s %8s%s%s" % (name, shown[0], shown[1], change, mark, note))
    if pairs:
        mean_old = sum(p[0] for p in pairs) / len(pairs)
        mean_new = sum(p[1] for p in pairs) / len(pairs)
        print("mean over %d files: before %.2f, after %.2f, change %+.2f" % (
            len(pairs), mean_old, mean_new, mean_new - mean_old))
    print("%d files marked" % marked)
    return 1 if marked else 0


def main():
    parser = argparse.ArgumentParser(description="Mean grey difference of the corpus conversions "
                                                 "through LibreOffice against pdftoppm.")
    commands = parser.add_subparsers(dest="command", required=True)
    rec = commands.add_parser("record")
    rec.add_argument("out")
    rec.add_argument("bin_dir")
    rec.add_argument("corpus", nargs="?", default=os.environ.get("DOCOVIA_CORPUS", ""))
    rec.add_argument("--format", choices=("docx", "rtf"), default="docx")
    rec.add_argument("--jobs", type=int, default=3)
    rec.add_argument("--pages", type=int, default=10)
    rec.add_argument("--only", action="append", default=[])
    comp = commands.add_parser("compare")
    comp.add_argument("before")
    comp.add_argument("after")
    args = parser.parse_args()
    if args.command == "record":
        if args.jobs < 1 or args.pages < 1:
            parser.error("--jobs and --pages take a number of at least 1")
        return record_command(args)
    return compare_command(args)


if __name__ == "__main__":
    sys.exit(main())
