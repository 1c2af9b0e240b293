#!/usr/bin/env bash
# Checks that the local variables of the C++ sources changed since a commit
# are named in lower camel case (`destRect`, `x`, `fontId`), as the whole
# tree has them. Parameters, fields, functions and types are not looked at.
#
# Usage: naming.sh BUILD_DIR [BASE]
#   BUILD_DIR  a configured build folder (it holds the compile database)
#   BASE       the commit the changes are counted from; by default as
#              scripts/format.sh counts them
# Exits 1, listing each name, when a changed source has a local in another case.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
[ $# -ge 1 ] || { sed -n '6,10p' "$0"; exit 2; }
build=$(cd "$1" && pwd)
db="$build/compile_commands.json"

if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "naming.sh: not a git checkout, so no changed sources to look at"
  exit 0
fi
tidy=$(command -v clang-tidy-14 || command -v clang-tidy || true)
if [ -z "$tidy" ]; then
  echo "naming.sh: clang-tidy is not installed (scripts/setup.sh installs it)" >&2
  exit 1
fi
[ -f "$db" ] || { echo "naming.sh: $db is missing" >&2; exit 1; }

base=${2:-$(bash scripts/format.sh --base)}
mapfile -t changed < <(git diff --name-only --diff-filter=AMR "$base" -- '*.cpp' | sort -u)
# Only sources the build compiles: the compile database gives their flags.
sources=()
for file in "${changed[@]}"; do
  grep -qF "\"file\": \"$root/$file\"" "$db" && sources+=("$root/$file")
done
if [ "${#sources[@]}" -eq 0 ]; then
  echo "naming: no changed sources"
  exit 0
fi

config='{Checks: "-*,readability-identifier-naming", WarningsAsErrors: "*", CheckOptions: [
  {key: readability-identifier-naming.LocalVariableCase, value: camelBack},
  {key: readability-identifier-naming.LocalConstantCase, value: camelBack},
  {key: readability-identifier-naming.LocalPointerCase, value: camelBack},
  {key: readability-identifier-naming.LocalConstantPointerCase, value: camelBack},
  {key: readability-identifier-naming.StaticVariableCase, value: camelBack},
  {key: readability-identifier-naming.StaticConstantCase, value: camelBack}]}'
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# Each source alone, as many at once as there are cores; the compiler's own
# warnings are the normal build's business, so they are switched off here.
printf '%s\n' "${sources[@]}" | xargs -P "$(nproc)" -n 1 "$tidy" -p "$build" --quiet --config="$config" \
  --extra-arg=-Wno-unknown-warning-option --extra-arg=-w >"$log" 2>/dev/null || true
if grep -q 'invalid case style' "$log"; then
  grep -E 'invalid case style' "$log" | sed "s|^$root/||" | sort -u
  echo "naming: local names above are not in lower camel case"
  exit 1
fi
echo "naming: ${#sources[@]} changed sources, every local in lower camel case"
