#!/usr/bin/env bash
# Opening documents and counting pages: the engine against qpdf --show-npages
# on a generated 10,000-page document and on every corpus file. Installs qpdf
# and time (for this benchmark only) when they are missing. Extra arguments go to the
# benchmark program, e.g. --benchmark_filter=10000.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# /usr/bin/time measures the peak memory of each process.
missing=()
command -v qpdf >/dev/null 2>&1 || missing+=(qpdf)
[ -x /usr/bin/time ] || missing+=(time)
if [ "${#missing[@]}" -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "open_bench: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

export DOCOVIA_CORPUS=${DOCOVIA_CORPUS:-$(cd "$root/.." && pwd)/shared/corpus}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target open_bench
exec build/bin/open_bench --benchmark_counters_tabular=true "$@"
