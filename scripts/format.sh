#!/usr/bin/env bash
# Formats our C++ sources and headers in place with the repository's
# .clang-format. With --check nothing is written: the files that would change
# are listed and the script exits 1 if there are any.
#
# Only files tracked by git are touched, so build folders stay out. Left alone:
# cmake/ (JUCE patch material) and synth/data/ (written by tools/gen and
# compared with its output byte for byte).
#
# The layout depends on the formatter's version; the tree is kept in the form
# clang-format 14 writes (scripts/setup.sh installs it). Set CLANG_FORMAT to
# use another binary.
set -euo pipefail

check=0
case "${1:-}" in
  "") ;;
  --check) check=1 ;;
  -h|--help) echo "usage: $0 [--check]"; exit 0 ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac

cd "$(dirname "$0")/.."

if [ -z "${CLANG_FORMAT:-}" ]; then
  if command -v clang-format-14 >/dev/null; then CLANG_FORMAT=clang-format-14
  elif command -v clang-format >/dev/null; then CLANG_FORMAT=clang-format
  else echo "format: clang-format not found (run scripts/setup.sh)" >&2; exit 2
  fi
fi
if ! "$CLANG_FORMAT" --version | grep -q 'version 14\.'; then
  echo "format: warning: $("$CLANG_FORMAT" --version) is not clang-format 14;" \
       "its layout may differ from the tree's" >&2
fi

mapfile -t files < <(git ls-files -- \
  '*.cpp' '*.cc' '*.cxx' '*.h' '*.hh' '*.hpp' '*.ipp' '*.inl' '*.mm' \
  ':(exclude)cmake/**' ':(exclude)synth/data/**')
if [ ${#files[@]} -eq 0 ]; then
  echo "format: no sources found" >&2
  exit 2
fi

if [ "$check" = 0 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P 4 "$CLANG_FORMAT" -i --style=file
  exit 0
fi

# clang-format reports each file it would change as warnings on stderr; each
# batch prints its files' names at once, so parallel batches do not mix lines.
changed=$(printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P 4 sh -c '
  "$0" --dry-run --style=file "$@" 2>&1 |
    sed -n "s/^\(.*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p" | sort -u' "$CLANG_FORMAT" |
  sort)
if [ -n "$changed" ]; then
  printf '%s\n' "$changed"
  exit 1
fi
