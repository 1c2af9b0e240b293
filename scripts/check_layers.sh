#!/usr/bin/env bash
# Checks that includes only run downwards between the layer folders.
# Usage: check_layers.sh REPO_ROOT
set -euo pipefail
root=${1:-.}
cd "$root"

# folder -> the project folders its sources may include from (besides itself)
declare -A allowed=(
  [platform]=""
  [pdf/core]="platform"
  [pdf/document]="pdf/core platform"
  [pdf/graphics]="pdf/core platform"
  [pdf/images]="pdf/core pdf/document pdf/graphics platform"
  [pdf/fonts]="pdf/core pdf/document pdf/graphics pdf/images platform"
  [pdf/render]="pdf/core pdf/document pdf/graphics pdf/images pdf/fonts platform"
  [pdf/api]="pdf/core pdf/document pdf/graphics pdf/images pdf/fonts pdf/render platform"
  [docengine]="platform"
  [app]="pdf/core pdf/document pdf/graphics pdf/images pdf/fonts pdf/render pdf/api docengine platform"
  [app/programs]="app pdf/core pdf/document pdf/graphics pdf/images pdf/fonts pdf/render pdf/api docengine platform"
)

status=0
for folder in "${!allowed[@]}"; do
  [ -d "$folder" ] || continue
  while IFS= read -r line; do
    file=${line%%:*}
    inc=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"${line#*:}")
    target=$(dirname "$inc")
    [ "$target" = "." ] && continue
    [ "$target" = "$folder" ] && continue
    ok=0
    for a in ${allowed[$folder]}; do
      [ "$target" = "$a" ] && ok=1
    done
    if [ $ok -eq 0 ]; then
      echo "layering: $file includes $inc, which $folder may not use"
      status=1
    fi
  done < <(grep -H -E '^\s*#\s*include\s+"' "$folder"/*.h "$folder"/*.cpp 2>/dev/null || true)
done
[ $status -eq 0 ] && echo "layering: ok"
exit $status
