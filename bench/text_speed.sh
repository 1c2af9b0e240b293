#!/usr/bin/env bash
# Text extraction speed: `pdfprobe text FILE all` against the system's
# pdftotext on the same corpus files in the same run, one process per file
# for both. Prints pages per second for both tools and pdfprobe's peak
# resident memory. pdftotext (package poppler-utils) is installed with
# apt-get when it is missing.
#
# Usage: bench/text_speed.sh PDFPROBE [CORPUS_DIR] [ROUNDS] [OPTION]
# The corpus folder defaults to $DOCOVIA_CORPUS; ROUNDS (default 3) repeats
# the whole set and keeps the best time of each tool. OPTION (0 to 8) reads
# each page's text with that extraction option (0 to 2: plain text in
# reading order) instead of the text-run lines.
set -u
probe=${1:?usage: text_speed.sh PDFPROBE [CORPUS_DIR] [ROUNDS]}
corpus=${2:-${DOCOVIA_CORPUS:-}}
rounds=${3:-3}
option_args=()
[ -n "${4:-}" ] && option_args=(--option "$4")
if [ -z "$corpus" ] || [ ! -f "$corpus/MANIFEST.tsv" ]; then
  echo "corpus not found (give it or set DOCOVIA_CORPUS)" >&2
  exit 77
fi
if ! command -v pdftotext >/dev/null; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get install -y poppler-utils >/dev/null || { echo "cannot install poppler-utils" >&2; exit 1; }
fi

# Files with text in the reference, their password and page count.
files=() passwords=() total_pages=0
# A tab is whitespace to read, so empty cells would collapse: awk re-separates
# the columns used with a unit separator first.
while IFS=$'\x1f' read -r file user owner pages; do
  [ -s "$corpus/reference/$file.txt" ] || continue
  grep -q '[[:alnum:]]' "$corpus/reference/$file.txt" || continue
  password=""
  if [ "$user" = "?" ]; then
    [ "$owner" != "?" ] && [ "$owner" != "-" ] && password=$owner
  elif [ "$user" != "-" ]; then
    password=$user
  fi
  files+=("$file") passwords+=("$password")
  total_pages=$((total_pages + pages))
done < <(awk -F'\t' 'NR > 1 {printf "%s\x1f%s\x1f%s\x1f%s\n", $1, $4, $5, $6}' "$corpus/MANIFEST.tsv")

now() { date +%s.%N; }

run_probe() {
  local i
  for i in "${!files[@]}"; do
    "$probe" text "$corpus/${files[$i]}" all --password "${passwords[$i]}" "${option_args[@]}" >/dev/null 2>&1
  done
}

run_poppler() {
  local i args
  for i in "${!files[@]}"; do
    args=()
    [ -n "${passwords[$i]}" ] && args=(-upw "${passwords[$i]}")
    pdftotext -q -enc UTF-8 "${args[@]}" "$corpus/${files[$i]}" - >/dev/null 2>&1
  done
}

best_probe="" best_poppler=""
for ((round = 0; round < rounds; ++round)); do
  start=$(now); run_probe; probe_time=$(echo "$(now) - $start" | bc)
  start=$(now); run_poppler; poppler_time=$(echo "$(now) - $start" | bc)
  if [ -z "$best_probe" ] || [ "$(echo "$probe_time < $best_probe" | bc)" = 1 ]; then best_probe=$probe_time; fi
  if [ -z "$best_poppler" ] || [ "$(echo "$poppler_time < $best_poppler" | bc)" = 1 ]; then best_poppler=$poppler_time; fi
done

# Peak memory of pdfprobe over the files: the largest maximum resident size.
timing=$(mktemp)
trap 'rm -f "$timing"' EXIT
peak_kb=0 peak_file=""
for i in "${!files[@]}"; do
  /usr/bin/time -v -o "$timing" "$probe" text "$corpus/${files[$i]}" all --password "${passwords[$i]}" \
    "${option_args[@]}" >/dev/null 2>&1
  kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$timing")
  if [ -n "$kb" ] && [ "$kb" -gt "$peak_kb" ]; then peak_kb=$kb peak_file=${files[$i]}; fi
done

printf '%d files, %d pages, best of %d rounds\n' "${#files[@]}" "$total_pages" "$rounds"
printf 'pdfprobe text : %7.3f s  %8.1f pages/s\n' "$best_probe" "$(echo "$total_pages / $best_probe" | bc -l)"
printf 'pdftotext     : %7.3f s  %8.1f pages/s\n' "$best_poppler" "$(echo "$total_pages / $best_poppler" | bc -l)"
printf 'pdfprobe peak memory: %d KiB (%s)\n' "$peak_kb" "$peak_file"
