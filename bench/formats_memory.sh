#!/usr/bin/env bash
# sortena-cli's formats at ten million rows: the time and the peak resident
# memory of each, to standard output and through -o, without names and
# with ten million of them (which are held once, so they add their size);
# then the workbook against CSV at a million rows with names, the most a
# sheet holds but a few.
#
#   bench/formats_memory.sh [build/sortena-cli] [ROWS]
set -euo pipefail
cli=${1:-build/sortena-cli}
rows=${2:-10000000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seq -f 'user%08g' "$rows" >"$work/names.txt"
names_mb=$(($(stat -c %s "$work/names.txt") / 1048576))
measure() {
    local what=$1
    shift
    /usr/bin/time -f "%e s %M" -o "$work/time" "$@" >/dev/null
    read -r seconds _ kb <"$work/time"
    printf '%-40s %7s s %7d MB\n' "$what" "$seconds" $((kb / 1024))
}
echo "$rows rows of 12 characters, every class (names file: $names_mb MB)"
for format in lines csv tsv json; do
    measure "$format to standard output" "$cli" -n "$rows" -l 12 -c luds -f "$format"
done
for format in csv tsv json; do
    measure "$format with names, to a file" "$cli" -l 12 -c luds -f "$format" \
        --names "$work/names.txt" -o "$work/list.$format"
    rm -f "$work/list.$format"
done
measure "lines with --every-class" "$cli" -n "$rows" -l 12 -c luds -e
book_rows=$((rows < 1000000 ? rows : 1000000))
head -n "$book_rows" "$work/names.txt" >"$work/book-names.txt"
echo "$book_rows rows with names, to a file"
for format in csv xlsx; do
    measure "$format with names, to a file" "$cli" -l 12 -c luds -f "$format" \
        --names "$work/book-names.txt" -o "$work/book.$format"
    rm -f "$work/book.$format"
done
