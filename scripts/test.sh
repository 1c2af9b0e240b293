#!/usr/bin/env bash
# Sets up, builds and runs every test: a normal build and an AddressSanitizer +
# UndefinedBehaviorSanitizer build, each running the whole suite under CTest,
# then the short fuzz runs. Exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/setup.sh

export DOCOVIA_CORPUS=${DOCOVIA_CORPUS:-$(cd "$root/.." && pwd)/shared/corpus}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/docovia-ccache}
# Paths below the checkout are hashed relative to it, so that a clone in
# another folder finds what an earlier build put in the cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
jobs=$(nproc)
fuzz_seconds=${DOCOVIA_FUZZ_SECONDS:-20}
# Seconds per fuzz target where it differs from the default: the object
# parser, the filter chain and the content interpreter run 30 s, the document
# loader needs 60 s to reach its deeper paths; the readers behind those
# (cross-reference, catalog, CMaps, functions) get a short run of their own.
# Painting on the raster canvas runs 20 s, the image decoder 20 s (its
# seeds of pages of hundreds of millions of pixels take half of that), the fax
# decoder and JPEG 2000 decoding 20 s each, the JBIG2 decoder 30 s, the
# DOCX package rewriting 10 s, the metafile reader and processor 20 s, the reader of files in place 20 s.
declare -A fuzz_time=([fuzz_decode]=30 [fuzz_stream_decode]=30 [fuzz_content]=30 [fuzz_load_document]=60
  [fuzz_xref]=10 [fuzz_catalog]=10 [fuzz_cmap]=10 [fuzz_function]=10 [fuzz_render]=20 [fuzz_image]=20
  [fuzz_fax]=20 [fuzz_jpx]=20 [fuzz_jbig2]=30 [fuzz_word_package]=10
  [fuzz_emf]=20 [fuzz_direct_access]=20 [fuzz_tagged_text]=10)

step() { printf '\n== %s (%s)\n' "$1" "$(date +%T)"; }

# One fuzz target for its time, from its seeds; a failure leaves NAME.failed.
fuzz_one() {
  local target=$1 name seconds work seeds log
  name=$(basename "$target")
  seconds=${fuzz_time[$name]:-$fuzz_seconds}
  step "fuzz $name for ${seconds}s"
  work=".fuzz-work/$name"
  mkdir -p "$work"
  seeds="tests/fuzz/${name#fuzz_}"
  [ -d "$seeds" ] && cp "$seeds"/* "$work"/ 2>/dev/null || true
  log=".fuzz-work/$name.log"
  if "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
    -artifact_prefix=".fuzz-work/$name-" "$work" >"$log" 2>&1; then
    echo "fuzz $name: $(tail -n 1 "$log")"
  else
    touch ".fuzz-work/$name.failed"
  fi
}

# Every tracked source is checked, not only the lines changed since a base:
# a check of the changed lines let through what earlier commits had left
# unformatted. DOCOVIA_FORMAT_BASE is for the names check after the build.
step "style of the whole tree"
bash scripts/format.sh --check

step "normal build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOCOVIA_WERROR=ON -DDOCOVIA_LINE_TABLES=ON >/dev/null
cmake --build build -j "$jobs"
step "case of the changed sources' local names"
bash scripts/naming.sh build ${DOCOVIA_FORMAT_BASE:+"$DOCOVIA_FORMAT_BASE"}
step "normal tests"
ctest --test-dir build --output-on-failure -j "$jobs"

step "sanitizer build"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDOCOVIA_SANITIZE=ON \
  -DDOCOVIA_BENCH=OFF -DDOCOVIA_WERROR=ON -DDOCOVIA_LINE_TABLES=ON >/dev/null
cmake --build build-asan -j "$jobs"
step "sanitizer tests"
ctest --test-dir build-asan --output-on-failure -j "$jobs"

if ls tests/fuzz/*.cpp >/dev/null 2>&1; then
  step "fuzz build"
  CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DDOCOVIA_FUZZ=ON -DDOCOVIA_WERROR=ON -DDOCOVIA_LINE_TABLES=ON >/dev/null
  cmake --build build-fuzz -j "$jobs" --target fuzz_all
  # The runs are bounded by time, one core each: they run side by side, as
  # many at once as there are cores, each for its whole time.
  rm -rf .fuzz-work && mkdir -p .fuzz-work
  running=0
  for target in build-fuzz/bin/fuzz_*; do
    fuzz_one "$target" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
      wait -n || true
      running=$((running - 1))
    fi
  done
  wait
  failed=0
  for mark in .fuzz-work/*.failed; do
    [ -e "$mark" ] || continue
    name=$(basename "$mark" .failed)
    log=".fuzz-work/$name.log"
    # The whole log is kept; a failing run shows the report that made it fail.
    grep -E -A40 '^==[0-9]+==|runtime error|ERROR: libFuzzer' "$log" | head -n 60
    tail -n 5 "$log"
    echo "fuzz $name failed (log: $log)"
    failed=1
  done
  [ "$failed" -eq 0 ] || exit 1
fi

step "all tests passed"
