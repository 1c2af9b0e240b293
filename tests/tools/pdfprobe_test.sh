#!/usr/bin/env bash
# pdfprobe on the seed files of the document fuzzer: the whole report of a
# plain file, the encryption lines, the repair line and the failures with
# the engine's error codes; pages read in place and the image search.
# Usage: pdfprobe_test.sh PDFPROBE SEED_DIR
set -euo pipefail
probe=$1
seeds=$2
status=0

expect() {
  local name=$1 expected=$2 actual
  shift 2
  actual=$("$@" 2>&1) || true
  if [ "$actual" != "$expected" ]; then
    printf 'pdfprobe: %s\n--- expected\n%s\n--- actual\n%s\n' "$name" "$expected" "$actual"
    status=1
  fi
}

expect "plain file" "pages: 2
version: 1.7
encrypted: no
repaired: no
Author:
Title:
Subject:
Keywords:
Creator:
Producer:
CreationDate:
ModDate:
outlines: 0
page 1: 612 x 792
page 2: 400 x 300" "$probe" info "$seeds/classic.pdf"

expect "owner password" "pages: 1
version: 1.7
encrypted: aes-128
revision: 4
repaired: no
Author:
Title:
Subject:
Keywords:
Creator:
Producer:
CreationDate:
ModDate:
outlines: 0
page 1: 300 x 400" "$probe" info "$seeds/aes128.pdf" --password owner

expect "information entry" "Title: x" bash -c "'$probe' info '$seeds/update.pdf' | grep Title"
expect "repaired file" "repaired: yes" bash -c "'$probe' info '$seeds/cut.pdf' | grep repaired"
# --warnings adds what was recovered from, after the report.
expect "warnings of a repaired file" "warnings: 3
warning: xref: no %%EOF marker
warning: xref, offset 0: cross-reference section unreadable
warning: repair: object index rebuilt by scanning the file: 3 objects found" \
  bash -c "'$probe' info '$seeds/cut.pdf' --warnings | sed -n '/^warnings:/,\$p'"
expect "warnings of a page" "warnings: 2
warning: picture left out, object 5, offset 329: image undecodable; left out
warning: content, object 3, offset 115: Error rendering image" \
  bash -c "'$probe' info '$seeds/narrow_image.pdf' --warnings | sed -n '/^warnings:/,\$p'"
# A picture left out of the list is named on standard error.
expect "picture left out of the list" "warning: object 5: image undecodable; left out" \
  bash -c "'$probe' images '$seeds/narrow_image.pdf' all 2>&1 >/dev/null"
expect "no warnings" "warnings: 0" bash -c "'$probe' info '$seeds/classic.pdf' --warnings | tail -1"
expect "wrong password" "error: 404 password refused" "$probe" info "$seeds/aes128.pdf" --password nope
expect "not a PDF file" "error: 401 cannot open or parse" "$probe" info "$0"
expect "missing file" "error: file not found" "$probe" info "$seeds/none.pdf"
# A page range reads every page in one process; a form feed ends each page.
expect "text of all pages" "2" bash -c "'$probe' text '$seeds/classic.pdf' all | grep -c \$'\\f'"
expect "text of a page range" "1" bash -c "'$probe' text '$seeds/classic.pdf' 2-2 --raw | grep -c \$'\\f'"
expect "page range past the end" "error: no page 3" bash -c "'$probe' text '$seeds/classic.pdf' 2-3 | tail -1"
expect "reversed page range" "usage: pdfprobe text FILE PAGE|FIRST-LAST|all [--password PW] [--raw] [--option 0-8]" \
  "$probe" text "$seeds/classic.pdf" 2-1
expect "extraction option out of range" "usage: pdfprobe text FILE PAGE|FIRST-LAST|all [--password PW] [--raw] [--option 0-8]" \
  "$probe" text "$seeds/classic.pdf" 1 --option 9
# The render command picks the output format by the file name's extension.
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
expect "render to EPS" "%!PS-Adobe-3.0 EPSF-3.0" \
  bash -c "'$probe' render '$seeds/classic.pdf' 1 --dpi 72 --out '$out/p.eps' && head -1 '$out/p.eps'"
expect "render to GIF" "GIF8" bash -c "'$probe' render '$seeds/classic.pdf' 2 --dpi 72 --out '$out/p.gif' && head -c 4 '$out/p.gif'"
for ext in wmf emf emfplus.emf; do
  if "$probe" render "$seeds/classic.pdf" 1 --dpi 72 --out "$out/p.$ext" 2>&1 | grep -q '^usage:'; then
    echo "pdfprobe: render does not take .$ext"
    status=1
  fi
done
expect "render to an unknown extension" \
  "usage: pdfprobe render FILE PAGE|FIRST-LAST|all [--password PW] --dpi N --out FILE.(bmp|jpg|png|gif|tif|html|eps|wmf|emf|emfplus.emf) [--g4]" \
  "$probe" render "$seeds/classic.pdf" 1 --dpi 72 --out "$out/p.xyz"
# Pages read in place: the reader does not repair, and refuses passwords as loading does.
expect "direct text, wrong password" "error: 404 password refused" "$probe" direct-text "$seeds/aes128.pdf" 1 --password nope
expect "direct text, no usable cross-reference" "error: 409 no PDF header or cross-reference" \
  "$probe" direct-text "$seeds/cut.pdf" 1
expect "direct text, not a PDF file" "error: 409 no PDF header or cross-reference" "$probe" direct-text "$0" 1
# The document image search: every image object once, each with its object and size.
expect "image search" "images: 3
1: object 5 0, BMP, 1x200000000, 0x0 dpi" bash -c "'$probe' find-images '$seeds/three_tall_images.pdf' --mode 2 | head -2"
expect "image search mode" "usage: pdfprobe find-images FILE [--mode 1|2|3|4] [--password PW]" \
  "$probe" find-images "$seeds/classic.pdf" --mode 5
# Arguments: -h and --help print the usage (a command's, after its name) on
# standard output and exit 0; an unknown command or option, an option
# without its value or with one it does not take, or a word too many print
# why and the usage on standard error and exit 2.
info_usage='usage: pdfprobe info FILE [--password PW] [--warnings]'
while IFS='|' read -r args stream code first; do
  rc=0
  # shellcheck disable=SC2086 # the arguments are split on purpose
  "$probe" $args >"$out/stdout" 2>"$out/stderr" || rc=$?
  other=stderr
  [ "$stream" = stderr ] && other=stdout
  if [ "$rc" -ne "$code" ] || [ "$(head -1 "$out/$stream")" != "$first" ] || [ -s "$out/$other" ]; then
    printf 'pdfprobe: "%s" exits %s, expected %s with "%s" on %s\n--- stdout\n%s\n--- stderr\n%s\n' "$args" "$rc" \
      "$code" "$first" "$stream" "$(cat "$out/stdout")" "$(cat "$out/stderr")"
    status=1
  fi
done <<CASES
-h|stdout|0|$info_usage
--help|stdout|0|$info_usage
text --help|stdout|0|usage: pdfprobe text FILE PAGE|FIRST-LAST|all [--password PW] [--raw] [--option 0-8]
info $seeds/classic.pdf -h|stdout|0|$info_usage
|stderr|2|$info_usage
bogus|stderr|2|pdfprobe: unknown command "bogus"
-x|stderr|2|pdfprobe: unknown option "-x"
info $seeds/classic.pdf --bogus|stderr|2|pdfprobe: unknown option "--bogus"
info $seeds/classic.pdf -x|stderr|2|pdfprobe: unknown option "-x"
text $seeds/classic.pdf 1 --option|stderr|2|pdfprobe: option "--option" needs a value
info $seeds/classic.pdf --warnings=yes|stderr|2|pdfprobe: option "--warnings" takes no value
info $seeds/classic.pdf extra|stderr|2|$info_usage
CASES
# A value after "=" means what it means as the next argument; "all" in any case.
expect "values after =" "$("$probe" text "$seeds/classic.pdf" all --option 3 2>&1)" \
  "$probe" text "$seeds/classic.pdf" ALL --option=3
expect "password after =" "$("$probe" info "$seeds/aes128.pdf" --password owner 2>&1)" \
  "$probe" info "$seeds/aes128.pdf" --password=owner
expect "render options after =" "GIF8" \
  bash -c "'$probe' render '$seeds/classic.pdf' 2 --dpi=72 --out='$out/q.gif' && head -c 4 '$out/q.gif'"
for bad in "$seeds/none.pdf" "$0"; do
  if "$probe" info "$bad" >/dev/null; then
    echo "pdfprobe: a file that does not open must exit 1: $bad"
    status=1
  fi
done
[ $status -eq 0 ] && echo "pdfprobe: ok"
exit $status
