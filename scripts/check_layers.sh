#!/usr/bin/env bash
# Checks that includes only run downwards between the layer folders.
# Usage: check_layers.sh REPO_ROOT
set -euo pipefail
root=${1:-.}
cd "$root"

# folder -> the project folders its sources may include from (besides itself)
declare -A allowed=(
  [platform/runtime]=""
  [platform/codecs]="platform/runtime"
  [platform/drawing]="platform/runtime platform/codecs"
  [platform/office]="platform/runtime platform/codecs platform/drawing"
  [pdf/core]="platform/runtime platform/codecs"
  [pdf/document]="pdf/core platform/runtime"
  [pdf/graphics]="pdf/core platform/runtime platform/codecs platform/drawing"
  [pdf/images]="pdf/core pdf/document pdf/graphics platform/runtime platform/codecs platform/drawing"
  [pdf/fonts]="pdf/core pdf/document pdf/graphics pdf/images platform/runtime"
  [pdf/text]="pdf/core pdf/graphics platform/runtime"
  [pdf/render]="pdf/core pdf/document pdf/graphics pdf/images pdf/fonts pdf/text platform/runtime platform/codecs platform/drawing"
  [pdf/api]="pdf/core pdf/document pdf/graphics pdf/images pdf/fonts pdf/text pdf/render platform/runtime platform/codecs platform/drawing"
  [docengine]="platform/runtime platform/codecs platform/drawing platform/office"
  [app]="pdf/core pdf/document pdf/graphics pdf/images pdf/fonts pdf/text pdf/render pdf/api docengine platform/runtime platform/codecs platform/drawing platform/office"
  [app/programs]="app pdf/core pdf/document pdf/graphics pdf/images pdf/fonts pdf/text pdf/render pdf/api docengine platform/runtime platform/codecs platform/drawing platform/office"
)

# One pass over every include of every layer folder: a process per line
# would make this check the slowest test of the suite on a busy machine.
status=0
for folder in "${!allowed[@]}"; do
  [ -d "$folder" ] || continue
  { grep -H -E '^\s*#\s*include\s+"' "$folder"/*.h "$folder"/*.cpp 2>/dev/null || true; } |
    awk -v folder="$folder" -v allowed="${allowed[$folder]}" '
      BEGIN { n = split(allowed, list, " "); for (i = 1; i <= n; ++i) ok[list[i]] = 1 }
      {
        file = substr($0, 1, index($0, ":") - 1)
        inc = $0
        sub(/^[^"]*"/, "", inc)
        sub(/".*$/, "", inc)
        slash = match(inc, /\/[^\/]*$/)
        if (slash == 0) next
        target = substr(inc, 1, slash - 1)
        if (target == folder || (target in ok)) next
        printf "layering: %s includes %s, which %s may not use\n", file, inc, folder
        bad = 1
      }
      END { exit bad }' || status=1
done
# A consumer of page content that draws nothing (text, image list) is built
# against the sink's header: that header, and all it includes, stay clear of
# the raster canvas and the platform's pixel and drawing layers.
raster='pdf/graphics/picasso.h|platform/([a-z]+/)?(gdi|gdiplus|bitmap|cairo_pixels|surface_buffer)\.h|cairo'
pending=(pdf/render/content_sink.h)
declare -A seen=()
while [ ${#pending[@]} -gt 0 ]; do
  header=${pending[0]}
  pending=("${pending[@]:1}")
  [ -n "${seen[$header]:-}" ] && continue
  seen[$header]=1
  [ -f "$header" ] || continue
  while read -r inc; do
    if [[ $inc =~ ^($raster) ]]; then
      echo "layering: $header includes $inc: the content sink's headers must not reach the raster canvas"
      status=1
    fi
    [[ $inc == */* && -f $inc ]] && pending+=("$inc")
  done < <(sed -n -E 's/^\s*#\s*include\s+[<"]([^">]+)[">].*/\1/p' "$header")
done

[ $status -eq 0 ] && echo "layering: ok"
exit $status
