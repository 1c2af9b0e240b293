#!/usr/bin/env bash
# Keeps the C++ sources in the style of .clang-format. The whole tree is in
# that style (the commit that formatted it is named in .git-blame-ignore-revs),
# so the check looks at every file; formatting one's own work touches only the
# lines changed since a commit, leaving every other line as it stands.
#
# Usage: format.sh [BASE] | --check [BASE] | --all | --base
#   BASE     format the lines changed since this commit; by default the point
#            where the current branch left main, or on main itself the commit
#            before the last (a merge's first parent: the whole merged branch)
#   --check  change nothing: print every line of the tree that is not
#            formatted and exit 1 when there is one; with BASE, only the lines
#            changed since BASE
#   --all    format every tracked C++ file of the tree in place
#   --base   print the commit BASE defaults to, for the other checks
# Uncommitted changes count too.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "format.sh: not a git checkout, so no tracked sources to look at"
  exit 0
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

# The same clang-format the line-wise formatter calls, so both agree.
clang_format() {
  local binary
  binary=$(command -v clang-format-14 || command -v clang-format || true)
  if [ -z "$binary" ]; then
    echo "format.sh: clang-format not found (Debian package clang-format)" >&2
    exit 2
  fi
  echo "$binary"
}

# Every tracked source, in batches across the cores; a file deleted but not
# yet committed is left out.
each_source() {
  git ls-files -z -- '*.cpp' '*.h' | while IFS= read -r -d '' file; do
    [ -e "$file" ] && printf '%s\0' "$file"
  done | xargs -0 -r -P "$(nproc)" -n 40 "$@"
}

case "${1:-}" in
  --base)
    default_base
    exit 0
    ;;
  --all)
    binary=$(clang_format)
    each_source "$binary" -i
    exit 0
    ;;
  --check)
    if [ $# -eq 1 ]; then
      binary=$(clang_format)
      # Each unformatted line is reported with its file and line number.
      if ! each_source "$binary" --dry-run --Werror; then
        echo "format.sh: the tree is not formatted; run scripts/format.sh --all" >&2
        exit 1
      fi
      echo "format.sh: every tracked source is formatted"
      exit 0
    fi
    check=1
    shift
    ;;
  *) check=0 ;;
esac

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
