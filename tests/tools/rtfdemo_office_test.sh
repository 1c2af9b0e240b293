#!/usr/bin/env bash
# The demonstration RTF file read by an office suite: converted to DOCX, every
# text, the four pictures (one written as PNG), the four pictures of curved
# shapes, the picture handed over as a stream, the background picture (in
# the header, behind the text), the two pictures and five pictures of curved shapes drawn on the
# page canvas, the tagged runs with their styles, the bookmark, the page fields
# and the fill colours of the drawing objects must arrive;
# converted to PDF, the pages keep the document's own size (612 x 792 points),
# the table's rows fall on both of its pages and the page fields show each
# page's number and the page count. The ease-of-editing variant must keep
# every text too. Skipped without soffice.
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
"$demo" --ease-of-editing "$work/ease.rtf"
convert() {
  # A private profile, so that parallel runs and the user's own settings stay apart.
  timeout 120 soffice --headless "-env:UserInstallation=file://$work/profile" \
    --convert-to "$1" --outdir "$work" "$work/$2.rtf" >"$work/soffice-$2-$1.log" 2>&1 || true
}
convert docx demo
convert pdf demo
convert docx ease

# The texts of a DOCX file, without field instructions (they hold link
# targets and field names, not text of the document).
docx_text() {
  unzip -p "$1" 'word/document.xml' | sed -e 's#<w:instrText[^>]*>[^<]*</w:instrText>##g' -e 's/<[^>]*>//g'
}
texts() {
  cat <<'TEXTS'
Docovia demonstration
Plain text in Tahoma, 12 points.
Italic maroon text, 10 points.
Underlined green text, 14 points.
Second page
Struck out grey text, 9 points.
Visit www.example.com/docovia for more.
Page three ends here {with braces} and a \ backslash.
Paragraphs, a text box and a table
A right-aligned paragraph on page
A text box with a navy frame, its text centred at the bottom.
Tab block
Pencils
Erasers
Description
Row 1
Row 9
The last row, on the second page of the table.
Shapes with pens and brushes
Ellipse, cross hatch
Tagged and right-to-left text
Tagged runs:
struck out
A slash keeps a bracket: &lt;B&gt; stays text.
שלום עולם 2026
The page canvas and a metafile
Text drawn on the page canvas
A picture with transparent corners
Poly-polygon
A Windows metafile
Rich text from the rich-edit control
Rich text handed over as a stream
Rich text read from a file
Section 12.
The end of the rich text, on the following page.
TEXTS
}

# soffice exits 0 when a conversion fails, so the files are the verdict.
if [ ! -s "$work/demo.docx" ]; then
  fail "no DOCX written"; cat "$work/soffice-demo-docx.log"
else
  body=$(docx_text "$work/demo.docx")
  while IFS= read -r text; do
    [[ "$body" == *"$text"* ]] || fail "text missing from the DOCX: $text"
  done < <(texts)
  images=$(unzip -Z1 "$work/demo.docx" | grep -c '^word/media/.' || true)
  [ "$images" -eq 17 ] || fail "expected 17 pictures in word/media, found $images"
  # Each tagged run keeps its style.
  for styled in 'w:b/>|bold' 'w:i/>|italic' 'w:u w:val="single"/>|underlined' 'w:strike/>|struck out'; do
    style=${styled%%|*} text=${styled#*|}
    unzip -p "$work/demo.docx" word/document.xml |
      grep -qP "<$style(?:(?!</w:rPr>).)*</w:rPr><w:t[^>]*>$text</w:t>" ||
      fail "the tagged run '$text' lost its style"
  done
  # The background picture stands in the first page's header, which lies behind the text.
  unzip -p "$work/demo.docx" word/header1.xml | grep -q '<w:drawing>' ||
    fail "the background picture is missing from the first page's header"
  unzip -p "$work/demo.docx" word/document.xml | grep -q 'w:bookmarkStart[^>]*w:name="DemoTable"' ||
    fail "bookmark missing from the DOCX"
  fills=$(unzip -p "$work/demo.docx" word/document.xml | grep -io 'fillcolor="[^"]*"' | tr 'A-Z' 'a-z' | sort -u |
    tr '\n' ' ')
  for colour in yellow red aqua fuchsia lime silver; do
    [[ "$fills" == *"\"$colour\""* ]] || fail "no drawing object filled $colour in the DOCX: $fills"
  done
  fields=$(unzip -p "$work/demo.docx" 'word/footer*.xml' | grep -o 'PAGE\|NUMPAGES' | sort -u | tr '\n' ' ')
  [ "$fields" = "NUMPAGES PAGE " ] || fail "page fields missing from the DOCX footer: $fields"
fi
if [ ! -s "$work/ease.docx" ]; then
  fail "no DOCX written for the ease-of-editing layout"; cat "$work/soffice-ease-docx.log"
else
  body=$(docx_text "$work/ease.docx")
  while IFS= read -r text; do
    [[ "$body" == *"$text"* ]] || fail "text missing from the ease-of-editing DOCX: $text"
  done < <(texts)
fi

if [ ! -s "$work/demo.pdf" ]; then
  fail "no PDF written"; cat "$work/soffice-demo-pdf.log"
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
  [ "$pages" -eq 10 ] || fail "expected 10 pages in the PDF, found $pages"
  if command -v pdftotext >/dev/null; then
    page() { pdftotext -f "$1" -l "$1" -layout "$work/demo.pdf" - 2>/dev/null; }
    for n in 1 2 3 4 5 6 7 8 9 10; do
      page "$n" | grep -q "Page $n of 10" || fail "page $n does not show its number and the page count"
    done
    # Whole pages of text: grep -q would cut the pipe short.
    six=$(page 6)
    seven=$(page 7)
    eight=$(page 8)
    nine=$(page 9)
    ten=$(page 10)
    [[ "$six" == *"Shapes with pens and brushes"* ]] || fail "the page of shapes is not the sixth page"
    [[ "$seven" == *"Tagged and right-to-left text"* ]] || fail "the page of tagged text is not the seventh page"
    [[ "$eight" == *"A Windows metafile"* ]] || fail "the page canvas and its metafile are not the eighth page"
    [[ "$nine" == *"Rich text read from a file"* ]] || fail "the rich text does not begin on the ninth page"
    [[ "$ten" == *"The end of the rich text"* ]] || fail "the rich text does not flow onto the last page"
    four=$(page 4)
    five=$(page 5)
    for text in Description "Row 1" "Row 6"; do
      [[ "$four" == *"$text"* ]] || fail "the table's first page lacks $text"
    done
    [[ "$five" == *"Row 9"* && "$five" != *"Row 6"* ]] || fail "the table's second page does not hold its last rows"
  fi
fi
[ $status -eq 0 ] && echo "rtfdemo office: ok"
exit $status
