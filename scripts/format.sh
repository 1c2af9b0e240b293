#!/usr/bin/env bash
# Formats the C++ lines changed since a commit, leaving every other line as it
# stands (much of the older code predates the style file, and reformatting it
# whole would bury its history).
#
# Usage: format.sh [--check] [BASE] | --base
#   BASE     the commit the changes are counted from; by default the point
#            where the current branch left main, or on main itself the commit
#            before the last (a merge's first parent: the whole merged branch)
#   --check  change nothing: print the changed lines that are not formatted
#            and exit 1 when there are any
# Uncommitted changes count too.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "format.sh: not a git checkout, so no changed lines to look at"
  exit 0
fi

check=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi

default_base() {
  local branch
  branch=$(git rev-parse --abbrev-ref HEAD)
  if [ "$branch" != main ] && git rev-parse -q --verify main >/dev/null; then
    git merge-base main HEAD
  elif git rev-parse -q --verify HEAD~1 >/dev/null; then
    echo HEAD~1
  else
    git hash-object -t tree /dev/null
  fi
}

# --base prints the commit the changes are counted from, for the other checks.
if [ "${1:-}" = "--base" ]; then
  default_base
  exit 0
fi
base=${1:-$(default_base)}
formatter=$(command -v clang-format-diff-14 || command -v clang-format-diff || true)
if [ -z "$formatter" ]; then
  echo "format.sh: clang-format-diff not found (Debian package clang-format)" >&2
  exit 2
fi

changes=$(git diff -U0 --no-color --relative "$base" -- '*.cpp' '*.h')
if [ "$check" = 0 ]; then
  [ -z "$changes" ] || "$formatter" -p1 -i <<<"$changes"
  exit 0
fi
fixes=$([ -z "$changes" ] || "$formatter" -p1 <<<"$changes")
if [ -n "$fixes" ]; then
  printf '%s\n' "$fixes"
  echo "format.sh: changed lines since $base are not formatted; run scripts/format.sh $base" >&2
  exit 1
fi
echo "format.sh: changed lines since $base are formatted"
