#!/usr/bin/env bash
# Sets up, builds and runs the main job on a sample. Until the converter
# exists this runs the engine's self-check instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/setup.sh
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/docovia-ccache}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
echo "(the converter is not built yet: running the self-check)"
build/bin/docovia-selfcheck
