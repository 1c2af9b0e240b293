#!/usr/bin/env bash
# pdfprobe fonts on every page of every corpus file, opened with the
# manifest's password (user, else owner): each run must end cleanly and every
# font must get a record. Skips (77) without the corpus.
# Usage: pdfprobe_fonts_corpus.sh PDFPROBE
set -uo pipefail
probe=$1
dir=${DOCOVIA_CORPUS:-}
if [ -z "$dir" ] || [ ! -f "$dir/MANIFEST.tsv" ]; then
  echo "corpus not found"
  exit 77
fi
status=0
read_pages=0
fonts=0
# Fields joined by a separator that is not white space, so that empty
# password cells keep their place.
while IFS='|' read -r file user owner pages; do
  password=$user
  if [ "$password" = "-" ] || [ "$password" = "?" ]; then password=; fi
  if [ -z "$password" ] && [ "$owner" != "-" ] && [ "$owner" != "?" ]; then password=$owner; fi
  # One process reads every page the manifest counts (a missing page fails);
  # each page still lists its fonts with a collection of its own.
  out=$("$probe" fonts "$dir/$file" "1-$pages" --password "$password" 2>&1)
  rc=$?
  read_pages=$((read_pages + pages))
  fonts=$((fonts + $(printf '%s\n' "$out" | grep -c '^/')))
  if [ $rc -ne 0 ] || printf '%s\n' "$out" | grep -q "no record"; then
    printf 'pdfprobe fonts %s 1-%s: exit %d\n%s\n' "$file" "$pages" "$rc" "$out"
    status=1
  fi
done < <(awk -F'\t' 'NR > 1 { print $1 "|" $4 "|" $5 "|" $6 }' "$dir/MANIFEST.tsv")
echo "pdfprobe fonts: $read_pages pages, $fonts fonts"
exit $status
