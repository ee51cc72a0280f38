#!/usr/bin/env bash
# Formats with clang-format (and the .clang-format beside this folder) the files that
# scripts/formatted-files.txt names, one path or glob a line (** reaches into subfolders).
# With --check it changes nothing, lists what is not formatted and fails on it.
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format="${CLANG_FORMAT:-clang-format}"
check=0
[ "${1:-}" = --check ] && check=1

shopt -s nullglob globstar
files=()
while read -r pattern; do
    case "$pattern" in '' | '#'*) continue ;; esac
    matched=($pattern)
    if [ ${#matched[@]} -eq 0 ]; then
        echo "format: '$pattern' names no file" >&2
        exit 1
    fi
    files+=("${matched[@]}")
done < scripts/formatted-files.txt
[ ${#files[@]} -gt 0 ] || exit 0

if [ $check -eq 1 ]; then
    "$clang_format" --dry-run --Werror "${files[@]}"
else
    "$clang_format" -i "${files[@]}"
fi
