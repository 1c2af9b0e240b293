#!/usr/bin/env python3
"""Page outputs read back by independent readers: every page of the corpus is
rendered by `pdfprobe render` to each vector or palette format, the output is
turned into pixels by a program that is not ours, and the picture is compared
with pdftoppm's rendering of the same page at the same pixel size.

Readers (Debian packages; install the missing ones with
`apt-get install -y --no-install-recommends PACKAGE`):
  wmf, emf, emfplus.emf  LibreOffice Draw (libreoffice-draw-nogui) exports a
                         drawing to PNG whose one page is the metafile's
                         picture stretched over a page of the size our page
                         bitmap has at the same resolution; ImageMagick
                         (imagemagick) turns the PNG into pixels
  eps                    ghostscript (ghostscript), anti-aliased, cropped to
                         the bounding box, at the rendering's resolution
  gif                    ImageMagick (imagemagick)
The reference is pdftoppm (poppler-utils), grey, of the page's crop box,
scaled to the size of what the reader made (tried again with the sides swapped
for a turned page).

Measure: the mean absolute difference of the grey levels (0-255) of the two
pictures over the whole page, grey being (299 R + 587 G + 114 B) / 1000 for
the reader's picture. A page passes when that mean is at most 12; a format
passes when at least 90 % of the pages pass. A page whose output option
answers "This output format is not available" is counted as such, not as a
failure, and a format where every page does so is reported as not available.

Usage: bench/metafile_check.py PDFPROBE [CORPUS_DIR] [--formats eps,gif,...]
       [--dpi N] [--only FILE] [--keep DIR]
The corpus folder defaults to $DOCOVIA_CORPUS; exit status 77 when it is
absent, 1 when a format that is available misses the 90 % or a reader is
missing, else 0. --keep DIR leaves both pictures of each compared page there
(NAME-PAGE-FORMAT-ours.pgm, NAME-PAGE-FORMAT-ref.pgm).
"""
import argparse
import glob
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from render_compare import manifest, mean_difference, netpbm_header, password_args, read_pgm, write_pgm  # noqa: E402

FORMATS = ["wmf", "emf", "emfplus.emf", "eps", "gif"]
THRESHOLD = 12.0
NEEDED_SHARE = 0.90
UNAVAILABLE = "This output format is not available"
READERS = {
    "wmf": ["soffice", "convert"],
    "emf": ["soffice", "convert"],
    "emfplus.emf": ["soffice", "convert"],
    "eps": ["gs"],
    "gif": ["convert"],
}


def run(command, timeout=300):
    """(exit status, output and errors); -1 when the command did not end in time."""
    try:
        done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout)
        return done.returncode, done.stdout.decode("utf-8", "replace")
    except subprocess.TimeoutExpired:
        return -1, "timed out"


def read_ppm_grey(path):
    """Width, height and grey bytes of a binary PPM (P6, 8 bits)."""
    with open(path, "rb") as f:
        data = f.read()
    fields, pos = netpbm_header(data)
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError("%s: not an 8-bit PPM" % path)
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos + 1: pos + 1 + 3 * width * height]
    r, g, b = pixels[0::3], pixels[1::3], pixels[2::3]
    return width, height, bytes((299 * rr + 587 * gg + 114 * bb + 500) // 1000 for rr, gg, bb in zip(r, g, b))


def to_ppm(image, ppm):
    """ImageMagick's pixels of the first frame of image, on white."""
    return run(["convert", image + "[0]", "-background", "white", "-alpha", "remove", "-depth", "8", "ppm:" + ppm])


def read_eps(eps, ppm, dpi):
    return run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-dTextAlphaBits=4",
                "-dGraphicsAlphaBits=4", "-sDEVICE=ppmraw", "-r%g" % dpi, "-sOutputFile=" + ppm, eps])


ODG_NAMESPACES = (
    'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
    'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
    'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
    'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" '
    'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
    'xmlns:xlink="http://www.w3.org/1999/xlink"')


def write_odg(path, picture, width_in, height_in):
    """A drawing of one page of width_in x height_in inches that the picture fills."""
    name = "page" + os.path.splitext(picture)[1]
    size = 'fo:page-width="%.5fin" fo:page-height="%.5fin"' % (width_in, height_in)
    styles = ('<?xml version="1.0" encoding="UTF-8"?><office:document-styles %s office:version="1.2">'
              '<office:styles/><office:automatic-styles><style:page-layout style:name="PM1">'
              '<style:page-layout-properties fo:margin-top="0in" fo:margin-bottom="0in" fo:margin-left="0in" '
              'fo:margin-right="0in" %s/></style:page-layout></office:automatic-styles><office:master-styles>'
              '<style:master-page style:name="Default" style:page-layout-name="PM1"/></office:master-styles>'
              '</office:document-styles>') % (ODG_NAMESPACES, size)
    content = ('<?xml version="1.0" encoding="UTF-8"?><office:document-content %s office:version="1.2">'
               '<office:body><office:drawing><draw:page draw:name="page" draw:master-page-name="Default">'
               '<draw:frame svg:x="0in" svg:y="0in" svg:width="%.5fin" svg:height="%.5fin">'
               '<draw:image xlink:href="Pictures/%s" xlink:type="simple" xlink:show="embed" xlink:actuate="onLoad"/>'
               '</draw:frame></draw:page></office:drawing></office:body></office:document-content>') % (
                   ODG_NAMESPACES, width_in, height_in, name)
    manifest = ('<?xml version="1.0" encoding="UTF-8"?><manifest:manifest '
                'xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">'
                '<manifest:file-entry manifest:full-path="/" '
                'manifest:media-type="application/vnd.oasis.opendocument.graphics"/>'
                '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>'
                '<manifest:file-entry manifest:full-path="styles.xml" manifest:media-type="text/xml"/>'
                '<manifest:file-entry manifest:full-path="Pictures/%s" manifest:media-type=""/>'
                '</manifest:manifest>') % name
    with zipfile.ZipFile(path, "w") as z:
        z.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.graphics")
        for entry, text in (("META-INF/manifest.xml", manifest), ("styles.xml", styles), ("content.xml", content)):
            z.writestr(entry, text, zipfile.ZIP_DEFLATED)
        z.write(picture, "Pictures/" + name, zipfile.ZIP_DEFLATED)


def bitmap_size(probe, path, page, password, dpi, work):
    """Pixel width and height of our page bitmap at dpi; None when pdfprobe made none."""
    bmp = os.path.join(work, "size.bmp")
    if os.path.exists(bmp):
        os.remove(bmp)
    run([probe, "render", path, str(page), "--dpi", str(dpi), "--out", bmp] + password_args("probe", password))
    try:
        with open(bmp, "rb") as f:
            width, height = struct.unpack_from("<ii", f.read(26), 18)
    except (OSError, struct.error):
        return None
    return width, abs(height)


OFFICE_BATCH = 20


def office_to_png(files, outdir, profile):
    """LibreOffice's PNG of each metafile, a batch of drawings per start (a
    start costs seconds); a batch the program dies on loses only its own
    pictures, which are tried again one by one."""
    def convert(batch):
        command = ["soffice", "-env:UserInstallation=file://" + profile, "--headless", "--convert-to", "png",
                   "--outdir", outdir] + batch
        run(command, timeout=60 + 20 * len(batch))

    def missing(batch):
        return [f for f in batch
                if not os.path.exists(os.path.join(outdir, os.path.splitext(os.path.basename(f))[0] + ".png"))]

    for start in range(0, len(files), OFFICE_BATCH):
        batch = files[start:start + OFFICE_BATCH]
        convert(batch)
        for one in missing(batch):
            convert([one])


def poppler_passwords(password):
    """The password arguments of pdftoppm to try in turn."""
    # pdftoppm takes the password's bytes as they are: an older file's password is Latin-1, not UTF-8.
    passwords = [password_args("poppler", password)]
    if password and not password.isascii():
        passwords.append(["-upw", password.encode("latin-1", "replace")])
    return passwords


def reference(path, page, password, width, height, out):
    """pdftoppm's grey picture of the page's crop box at width x height; None when it made none."""
    command = ["pdftoppm", "-q", "-gray", "-cropbox", "-singlefile", "-f", str(page), "-l", str(page),
               "-scale-to-x", str(width), "-scale-to-y", str(height)]
    for arguments in poppler_passwords(password):
        for stale in glob.glob(out + "*.pgm"):
            os.remove(stale)
        run(command + arguments + [path, out])
        if os.path.exists(out + ".pgm"):
            return read_pgm(out + ".pgm")
    return None


def compare(path, page, password, ppm, work):
    """(difference, reason) of the reader's picture against pdftoppm's."""
    try:
        width, height, grey = read_ppm_grey(ppm)
    except (OSError, ValueError, IndexError) as error:
        return None, "unreadable picture: %s" % error
    ref = os.path.join(work, "ref")
    for x, y in ((width, height), (height, width)):
        got = reference(path, page, password, x, y, ref)
        if got is None:
            return None, "no output from pdftoppm"
        if got[:2] == (width, height):
            return mean_difference(grey, got[2]), ""
    return None, "sizes differ: %dx%d and %dx%d" % (width, height, got[0], got[1])


def render_pages(probe, corpus, files, fmt, dpi, outdir):
    """Renders every page to outdir; {(name, page): (output file or None, note)}."""
    rendered = {}
    for index, (name, password, pages) in enumerate(files):
        path = os.path.join(corpus, name)
        for page in range(1, pages + 1):
            out = os.path.join(outdir, "f%d-p%d.%s" % (index, page, fmt))
            status, text = run([probe, "render", path, str(page), "--dpi", str(dpi), "--out", out]
                               + password_args("probe", password))
            if UNAVAILABLE in text:
                rendered[(name, page)] = (None, UNAVAILABLE)
            elif not os.path.exists(out) or os.path.getsize(out) == 0:
                rendered[(name, page)] = (None, "no output from pdfprobe: " + text.strip()[:120])
            else:
                rendered[(name, page)] = (out, text.strip()[:120] if status != 0 else "")
    return rendered


def check_format(probe, corpus, files, fmt, dpi, work, keep):
    """[(name, page, difference or None, reason)] of every page."""
    outdir = os.path.join(work, fmt.replace(".", "_"))
    os.makedirs(outdir)
    rendered = render_pages(probe, corpus, files, fmt, dpi, outdir)
    if READERS[fmt][0] == "soffice":
        drawings = []
        for index, (name, password, pages) in enumerate(files):
            for page in range(1, pages + 1):
                out, _ = rendered[(name, page)]
                size = out and bitmap_size(probe, os.path.join(corpus, name), page, password, dpi, work)
                if size:
                    drawings.append(os.path.splitext(out)[0] + ".odg")
                    write_odg(drawings[-1], out, size[0] / dpi, size[1] / dpi)
        office_to_png(drawings, outdir, os.path.join(work, "office-profile"))
    results = []
    for index, (name, password, pages) in enumerate(files):
        path = os.path.join(corpus, name)
        for page in range(1, pages + 1):
            out, note = rendered[(name, page)]
            if out is None:
                results.append((name, page, None, note))
                continue
            ppm = os.path.join(work, "reader.ppm")
            if os.path.exists(ppm):
                os.remove(ppm)
            if fmt == "eps":
                status, text = read_eps(out, ppm, dpi)
            elif fmt == "gif":
                status, text = to_ppm(out, ppm)
            else:
                png = os.path.splitext(out)[0] + ".png"
                if not os.path.exists(png):
                    results.append((name, page, None, "LibreOffice made no picture"))
                    continue
                status, text = to_ppm(png, ppm)
            if status != 0 or not os.path.exists(ppm):
                results.append((name, page, None, "reader failed: " + text.strip()[:120]))
                continue
            diff, reason = compare(path, page, password, ppm, work)
            if note and not reason:
                reason = "render error: " + note
            results.append((name, page, diff, reason))
            if keep and diff is not None:
                stem = os.path.join(keep, "%s-%d-%s" % (os.path.splitext(name)[0], page, fmt))
                width, height, grey = read_ppm_grey(ppm)
                write_pgm(stem + "-ours.pgm", width, height, grey)
                shutil.copyfile(os.path.join(work, "ref.pgm"), stem + "-ref.pgm")
    return results


def report(fmt, results):
    """Prints the format's pass rate and failing pages; True when it passes or is not available."""
    unavailable = [r for r in results if r[3] == UNAVAILABLE]
    counted = [r for r in results if r[3] != UNAVAILABLE]
    if not counted:
        print("%-12s not available (%d pages answer \"%s\")" % (fmt, len(unavailable), UNAVAILABLE))
        return True
    passed = [r for r in counted if r[2] is not None and r[2] <= THRESHOLD]
    share = len(passed) / len(counted)
    verdict = "pass" if share >= NEEDED_SHARE else "FAIL"
    extra = ", %d pages not available" % len(unavailable) if unavailable else ""
    print("%-12s %d of %d pages within %g grey levels (%.1f %%): %s%s" %
          (fmt, len(passed), len(counted), THRESHOLD, 100.0 * share, verdict, extra))
    for name, page, diff, reason in counted:
        if diff is not None and diff <= THRESHOLD:
            continue
        shown = "mean difference %.2f" % diff if diff is not None else "not compared"
        print("  %s page %d: %s%s" % (name, page, shown, "; " + reason if reason else ""))
    return share >= NEEDED_SHARE


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("probe")
    parser.add_argument("corpus", nargs="?", default=os.environ.get("DOCOVIA_CORPUS", ""))
    parser.add_argument("--formats", default=",".join(FORMATS))
    parser.add_argument("--dpi", type=float, default=72)
    parser.add_argument("--only")
    parser.add_argument("--keep")
    args = parser.parse_args()
    if not args.corpus or not os.path.isfile(os.path.join(args.corpus, "MANIFEST.tsv")):
        print("corpus not found (give it or set DOCOVIA_CORPUS)", file=sys.stderr)
        return 77
    formats = [f for f in args.formats.split(",") if f]
    unknown = [f for f in formats if f not in FORMATS]
    if unknown:
        print("unknown formats: %s (known: %s)" % (", ".join(unknown), ", ".join(FORMATS)), file=sys.stderr)
        return 2
    missing = sorted({tool for f in formats for tool in READERS[f] + ["pdftoppm"] if shutil.which(tool) is None})
    if missing:
        print("readers missing: %s (see this script's description)" % ", ".join(missing), file=sys.stderr)
        return 1
    files = manifest(args.corpus)
    if args.only:
        files = [f for f in files if f[0] == args.only]
    if args.keep:
        os.makedirs(args.keep, exist_ok=True)
    ok = True
    with tempfile.TemporaryDirectory() as work:
        for fmt in formats:
            ok = report(fmt, check_format(args.probe, args.corpus, files, fmt, args.dpi, work, args.keep)) and ok
            sys.stdout.flush()
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
