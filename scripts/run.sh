#!/usr/bin/env bash
# Sets up, builds and runs the main job on a sample: converts
# tests/data/sample.pdf to RTF and to DOCX with docovia-convert and says where
# the results are. DOCX needs LibreOffice, which the setup step installs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/setup.sh
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/docovia-ccache}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"

sample=tests/data/sample.pdf
out=build/out
mkdir -p "$out"
rm -f "$out/sample.rtf" "$out/sample.docx"
build/bin/docovia-convert --format rtf --out "$out" "$sample"
build/bin/docovia-convert --format docx --out "$out" "$sample"
echo "Converted $sample: $root/$out/sample.rtf and $root/$out/sample.docx"
