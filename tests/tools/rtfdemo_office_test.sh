#!/usr/bin/env bash
# The demonstration RTF file read by an office suite: converted to DOCX, every
# text run and both pictures must arrive; converted to PDF, the page keeps the
# document's own size (612 x 792 points). Skipped without soffice.
# Usage: rtfdemo_office_test.sh RTFDEMO
set -euo pipefail
demo=$1
if ! command -v soffice >/dev/null; then
  echo "rtfdemo office: soffice is not installed"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "rtfdemo office: $*"; status=1; }

"$demo" "$work/demo.rtf"
convert() {
  # A private profile, so that parallel runs and the user's own settings stay apart.
  timeout 120 soffice --headless "-env:UserInstallation=file://$work/profile" \
    --convert-to "$1" --outdir "$work" "$work/demo.rtf" >"$work/soffice-$1.log" 2>&1 || true
}
convert docx
convert pdf

# soffice exits 0 when a conversion fails, so the files are the verdict.
if [ ! -s "$work/demo.docx" ]; then
  fail "no DOCX written"; cat "$work/soffice-docx.log"
else
  # Field instructions hold the link target, not text of the document.
  body=$(unzip -p "$work/demo.docx" word/document.xml |
    sed -e 's#<w:instrText[^>]*>[^<]*</w:instrText>##g' -e 's/<[^>]*>//g')
  while IFS= read -r text; do
    [[ "$body" == *"$text"* ]] || fail "text missing from the DOCX: $text"
  done <<'TEXTS'
Docovia demonstration
Plain text in Tahoma, 12 points.
Italic maroon text, 10 points.
Underlined green text, 14 points.
Second page
Struck out grey text, 9 points.
Visit www.example.com/docovia for more.
Page three ends here {with braces} and a \ backslash.
TEXTS
  images=$(unzip -Z1 "$work/demo.docx" | grep -c '^word/media/.' || true)
  [ "$images" -eq 2 ] || fail "expected 2 pictures in word/media, found $images"
fi

if [ ! -s "$work/demo.pdf" ]; then
  fail "no PDF written"; cat "$work/soffice-pdf.log"
else
  boxes=$(grep -ao '/MediaBox *\[[^]]*\]' "$work/demo.pdf" | sed 's#/MediaBox *\[ *##; s# *\]##' | sort -u)
  [ -n "$boxes" ] || fail "no page size found in the PDF"
  while read -r x0 y0 x1 y1; do
    [ -z "${x0:-}" ] && continue
    awk -v w="$x1" -v h="$y1" -v a="$x0" -v b="$y0" \
      'BEGIN { exit !((w - a - 612) ^ 2 < 1 && (h - b - 792) ^ 2 < 1) }' ||
      fail "page size $x0 $y0 $x1 $y1, expected 612 x 792"
  done <<<"$boxes"
  pages=$(grep -ac '/Type */Page[^s]' "$work/demo.pdf" || true)
  [ "$pages" -eq 3 ] || fail "expected 3 pages in the PDF, found $pages"
fi
[ $status -eq 0 ] && echo "rtfdemo office: ok"
exit $status
