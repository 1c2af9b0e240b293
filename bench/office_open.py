#!/usr/bin/env python3
"""How long the office program takes to open our long documents, per page count.

    office_open.py BIN_DIR [CORPUS_DIR] [--source NAME] [--pages 50,100,200,300]
                   [--format docx|rtf] [--doc] [--cap SECONDS] [--keep DIR]

For every page count N it
- makes an N-page PDF from the corpus file NAME (default 195981.pdf), repeated
  as often as N needs (qpdf --empty --pages);
- converts it with BIN_DIR/docovia-convert --format docx (or rtf);
- times LibreOffice turning that document into PDF (soffice --headless
  --convert-to pdf), with a profile folder of its own that a tiny document has
  warmed first, so the first row pays no start-up of the profile; a run over
  the cap (default 900 s) is killed and shown as ">CAP";
- checks that LibreOffice's PDF has N pages (pdfinfo);
- with --doc, also times LibreOffice saving the document as DOC (--convert-to
  doc), the step a user takes to get the older format.
Runs go one at a time: opening is single-threaded, and two at once on a busy
machine would time each other. The table lists N, the seconds of the
conversion, of the opening and (with --doc) of the DOC step, and the pages
LibreOffice laid out. A time that grows faster than N is the fault this
script exists to catch.

Work files go to a temporary folder, removed at the end unless --keep names
one. The corpus folder defaults to $DOCOVIA_CORPUS; exit status 77 when it,
the source file or one of the tools (qpdf, soffice, pdfinfo) is absent.
Standard library only.
"""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77


def page_count(pdf):
    """The pages of a PDF as pdfinfo reads them, or None."""
    result = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True)
    found = re.search(r"^Pages:\s+(\d+)", result.stdout, re.MULTILINE)
    return int(found.group(1)) if found else None


def long_pdf(source, pages, work):
    """An N-page PDF: the source repeated, cut to N pages."""
    have = page_count(source)
    if not have:
        sys.exit(f"cannot read the pages of {source}")
    repeated = os.path.join(work, f"repeated-{pages}.pdf")
    copies = [source] * -(-pages // have)
    subprocess.run(["qpdf", "--empty", "--pages", *copies, "--", repeated], check=False, capture_output=True)
    out = os.path.join(work, f"p{pages}.pdf")
    subprocess.run(["qpdf", "--empty", "--pages", repeated, f"1-{pages}", "--", out], check=False,
                   capture_output=True)
    os.remove(repeated)
    if page_count(out) != pages:
        sys.exit(f"qpdf did not make {pages} pages from {source}")
    return out


def timed(command, cap):
    """The wall time of a command, or None when it ran over the cap."""
    start = time.monotonic()
    # A session of its own, so that a run over the cap is ended with every
    # process the office program's launcher started.
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        process.wait(timeout=cap)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
        return None
    return time.monotonic() - start


def office(document, target, outdir, profile, cap):
    """Seconds LibreOffice took to turn document into target (pdf or doc)."""
    os.makedirs(outdir, exist_ok=True)
    return timed(["soffice", "-env:UserInstallation=file://" + profile, "--headless", "--norestore",
                  "--convert-to", target, "--outdir", outdir, document], cap)


def shown(seconds, cap):
    return f">{cap}" if seconds is None else f"{seconds:.1f}"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("bin_dir")
    parser.add_argument("corpus", nargs="?", default=os.environ.get("DOCOVIA_CORPUS"))
    parser.add_argument("--source", default="195981.pdf")
    parser.add_argument("--pages", default="50,100,200,300")
    parser.add_argument("--format", choices=["docx", "rtf"], default="docx")
    parser.add_argument("--doc", action="store_true")
    parser.add_argument("--cap", type=int, default=900)
    parser.add_argument("--keep")
    args = parser.parse_args()
    source = os.path.join(args.corpus or "", args.source)
    if not args.corpus or not os.path.isfile(source):
        print(f"corpus file not found: {source} (give the corpus or set DOCOVIA_CORPUS)", file=sys.stderr)
        return SKIP
    missing = [tool for tool in ("qpdf", "soffice", "pdfinfo") if shutil.which(tool) is None]
    if missing:
        print("missing tools: " + ", ".join(missing), file=sys.stderr)
        return SKIP
    work = args.keep or tempfile.mkdtemp(prefix="office-open-")
    os.makedirs(work, exist_ok=True)
    profile = os.path.join(work, "profile")
    try:
        warm = os.path.join(work, "warm.rtf")
        with open(warm, "w") as out:
            out.write("{\\rtf1 warm\\par}")
        office(warm, "pdf", os.path.join(work, "warm"), profile, args.cap)
        header = ["pages", "convert_s", "open_s", "laid_out"] + (["doc_s"] if args.doc else [])
        print("\t".join(header), flush=True)
        for pages in (int(n) for n in args.pages.split(",")):
            pdf = long_pdf(source, pages, work)
            outdir = os.path.join(work, f"out{pages}")
            start = time.monotonic()
            subprocess.run([os.path.join(args.bin_dir, "docovia-convert"), "--format", args.format, "--out", outdir,
                            pdf], capture_output=True)
            converted = time.monotonic() - start
            document = os.path.join(outdir, f"p{pages}.{args.format}")
            if not os.path.isfile(document):
                print(f"{pages}\tconversion failed", flush=True)
                continue
            opened = office(document, "pdf", os.path.join(outdir, "office"), profile, args.cap)
            laid = page_count(os.path.join(outdir, "office", f"p{pages}.pdf")) if opened is not None else None
            row = [str(pages), f"{converted:.1f}", shown(opened, args.cap), str(laid if laid is not None else "-")]
            if args.doc:
                row.append(shown(office(document, "doc", os.path.join(outdir, "doc"), profile, args.cap), args.cap))
            print("\t".join(row), flush=True)
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
