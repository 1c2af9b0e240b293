#!/usr/bin/env bash
# Sets up, builds and runs the main job on a sample. The converter is not
# built yet, so this opens the sample PDF through the engine and prints what
# it reads of it: document information, page sizes, fonts and the text-run
# lines of page 1, and writes the RTF writer's demonstration document.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/setup.sh
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/docovia-ccache}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"

sample=tests/data/sample.pdf
echo "(the converter is not built yet: inspecting $sample with the engine)"
build/bin/docovia-selfcheck
build/bin/pdfprobe info "$sample"
build/bin/pdfprobe fonts "$sample" 1
build/bin/pdfprobe text "$sample" 1
mkdir -p build/out
build/bin/rtfdemo build/out/rtfdemo.rtf
echo "RTF demonstration document written to build/out/rtfdemo.rtf"
