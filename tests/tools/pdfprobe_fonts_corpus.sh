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
runs=0
fonts=0
# Fields joined by a separator that is not white space, so that empty
# password cells keep their place.
while IFS='|' read -r file user owner pages; do
  password=$user
  if [ "$password" = "-" ] || [ "$password" = "?" ]; then password=; fi
  if [ -z "$password" ] && [ "$owner" != "-" ] && [ "$owner" != "?" ]; then password=$owner; fi
  for ((page = 1; page <= pages; page++)); do
    out=$("$probe" fonts "$dir/$file" "$page" --password "$password" 2>&1)
    rc=$?
    runs=$((runs + 1))
    fonts=$((fonts + $(printf '%s\n' "$out" | grep -c '^/')))
    if [ $rc -ne 0 ] || printf '%s\n' "$out" | grep -q "no record"; then
      printf 'pdfprobe fonts %s %d: exit %d\n%s\n' "$file" "$page" "$rc" "$out"
      status=1
    fi
  done
done < <(awk -F'\t' 'NR > 1 { print $1 "|" $4 "|" $5 "|" $6 }' "$dir/MANIFEST.tsv")
echo "pdfprobe fonts: $runs pages, $fonts fonts"
exit $status
