#!/usr/bin/env bash
# Eight docovia-convert runs of one file into one folder at the same time:
# eight distinct outputs, each complete, none overwritten, nothing else left.
# Usage: docovia_convert_concurrent_test.sh DOCOVIA_CONVERT SAMPLE.pdf
set -euo pipefail
convert=$1
sample=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/out" "$work/tmp"
cp "$sample" "$work/a.pdf"

pids=()
for i in 1 2 3 4 5 6 7 8; do
  TMPDIR="$work/tmp" "$convert" --format rtf --out "$work/out" "$work/a.pdf" >"$work/run$i.log" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
if [ $status -ne 0 ]; then
  echo "a run failed:"; cat "$work"/run*.log
  exit 1
fi

expected="a.rtf a_1.rtf a_2.rtf a_3.rtf a_4.rtf a_5.rtf a_6.rtf a_7.rtf"
actual=$(cd "$work/out" && ls -A | sort | tr '\n' ' ' | sed 's/ $//')
if [ "$actual" != "$expected" ]; then
  printf 'outputs:\n  expected %s\n  actual   %s\n' "$expected" "$actual"
  exit 1
fi
# Each run names its own output, and each output is the whole document.
reported=$(sed -n 's/.* -> //p' "$work"/run*.log | sort -u | wc -l)
if [ "$reported" -ne 8 ]; then
  echo "the runs reported $reported distinct outputs, not 8:"; cat "$work"/run*.log
  exit 1
fi
size=$(stat -c %s "$work/out/a.rtf")
for f in "$work"/out/*; do
  if [ "$(tail -c 1 "$f")" != "}" ] || [ "$(stat -c %s "$f")" -lt $((size - 16)) ]; then
    echo "incomplete output: $f ($(stat -c %s "$f") bytes)"
    exit 1
  fi
done
if [ -n "$(ls -A "$work/tmp")" ]; then
  echo "left in the temporary folder:"; ls -A "$work/tmp"
  exit 1
fi
