#!/usr/bin/env bash
# sortena-cli's workbooks (--format xlsx) as spreadsheets read them: Python's
# openpyxl (Debian's python3-openpyxl) reads every cell as a string formatted
# as text, the names in their order, each password as asked, the header
# frozen; LibreOffice Calc (libreoffice-calc-nogui) opens the same workbooks
# and saves them as CSV, each cell quoted as text, with the very texts that
# openpyxl read. The names are Japanese and those a spreadsheet would make
# into formulas, numbers, dates and truth values from a CSV; one workbook
# holds passwords of digits and symbols, many of which start with = + - @ 0.
# Then the refusals, each leaving an earlier file as it was.
# Usage: test_workbook.sh PATH/TO/sortena-cli
set -euo pipefail
cli=$1
# Debian's own Python, which has openpyxl, whatever python3 comes first on
# PATH.
python=/usr/bin/python3
if ! "$python" -c 'import openpyxl' 2>/dev/null; then
    echo "SKIPPED: openpyxl is not installed (apt-get install python3-openpyxl)"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAILED: $*"
    exit 1
}

# 50,000 names: the awkward ones first, then Japanese ones, numbered.
"$python" - "$work/names.txt" <<'PY'
import sys
awkward = ['=HYPERLINK("http://x","x")', "=cmd|' /C calc'!A0", "0012", "1/2", "12:30", "TRUE",
           "1e5", "15037e+3", "+5802E+2", "-1", "@SUM(A1)", " spaced ", '"Quoted" Name',
           "Tanaka, Taro", "a\tb", "山田 花子", "<tag> & 'x'", "１２３", "_x0041_ _x1_ _x005F_"]
given = ["花子", "太郎", "陽菜", "蓮", "美咲", "湊"]
family = ["山田", "佐藤", "鈴木", "高橋", "田中", "渡辺"]
names = awkward + [f"{family[i % 6]} {given[i // 6 % 6]} {i}" for i in range(50000 - len(awkward))]
with open(sys.argv[1], "w", encoding="utf-8", newline="\n") as f:
    f.write("\n".join(names) + "\n")
PY
"$cli" -e -c luds -r 8-16 -f xlsx --names "$work/names.txt" -o "$work/named.xlsx"
"$cli" -c ds -l 8 -n 20000 -f xlsx -o "$work/digits.xlsx"
[ "$(stat -c %a "$work/named.xlsx")" = 600 ] || fail "the workbook has mode $(stat -c %a "$work/named.xlsx")"

# What openpyxl reads, as a JSON list of rows for each workbook.
"$python" - "$work" <<'PY'
import json, string, sys
import openpyxl

work = sys.argv[1]
with open(f"{work}/names.txt", encoding="utf-8") as f:
    names = f.read().split("\n")[:-1]
classes = [string.ascii_lowercase, string.ascii_uppercase, string.digits,
           "!\"#$%&'()=~|`{+*}<>?_-^\\@[;:],./"]

def read(book, columns):
    wb = openpyxl.load_workbook(f"{work}/{book}")
    assert wb.sheetnames == ["passwords"], wb.sheetnames
    ws = wb.active
    assert ws.freeze_panes == "A2", ws.freeze_panes
    rows = []
    for row in ws.iter_rows():
        assert len(row) == len(columns), (book, len(row))
        for cell in row:
            assert cell.data_type == "s", (book, cell.coordinate, cell.data_type, cell.value)
            assert cell.number_format == "@", (book, cell.coordinate, cell.number_format)
        # openpyxl leaves ECMA-376's escape of an underscore ("_x005F_",
        # written where "_x0041_" would read as "A") as it is, where
        # spreadsheet programs read the underscore.
        rows.append([cell.value.replace("_x005F_", "_") for cell in row])
    assert rows[0] == columns, (book, rows[0])
    for letter, column in zip("AB", columns):
        assert ws.column_dimensions[letter].width >= len(column) + 2, (book, letter)
    json.dump(rows, open(f"{work}/{book}.json", "w", encoding="utf-8"), ensure_ascii=False)
    return rows[1:]

rows = read("named.xlsx", ["name", "password"])
assert [r[0] for r in rows] == names, "the names differ"
for name, password in rows:
    assert 8 <= len(password) <= 16, (name, password)
    assert all(any(c in k for c in password) for k in classes), (name, password)
digits = read("digits.xlsx", ["password"])
assert len(digits) == 20000
assert all(len(p) == 8 and all(c in classes[2] + classes[3] for c in p) for (p,) in digits)
starts = sum(p[0] in "=+-@0" for (p,) in digits)
assert starts > 1000, starts
print(f"openpyxl: {len(rows)} named rows, {len(digits)} of digits and symbols "
      f"({starts} starting with = + - @ 0), every cell a string formatted as text")
PY

# LibreOffice Calc, headless with a profile of the test's own, saves each
# workbook as UTF-8 CSV with every text cell quoted.
if ! command -v soffice >/dev/null; then
    echo "SKIPPED: LibreOffice is not installed (apt-get install libreoffice-calc-nogui)"
    exit 77
fi
for book in named digits; do
    HOME="$work" timeout 600 soffice -env:UserInstallation="file://$work/profile" --headless \
        --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true,false,true,false,false' \
        --outdir "$work/calc" "$work/$book.xlsx" >"$work/calc.log" 2>&1 ||
        fail "LibreOffice could not open $book.xlsx: $(cat "$work/calc.log")"
    [ -s "$work/calc/$book.csv" ] || fail "LibreOffice saved no CSV of $book.xlsx: $(cat "$work/calc.log")"
done
"$python" - "$work" <<'PY'
import csv, io, json, sys

work = sys.argv[1]
for book in ("named", "digits"):
    with open(f"{work}/calc/{book}.csv", encoding="utf-8", newline="") as f:
        text = f.read()
    rows = list(csv.reader(io.StringIO(text)))
    expected = json.load(open(f"{work}/{book}.xlsx.json", encoding="utf-8"))
    for i, (got, want) in enumerate(zip(rows, expected)):
        assert got == want, (book, i + 1, got, want)
    assert len(rows) == len(expected), (book, len(rows), len(expected))
    # Every cell quoted: LibreOffice took each for text, none for a number,
    # a date, a truth value or a formula.
    out = io.StringIO()
    csv.writer(out, quoting=csv.QUOTE_ALL, lineterminator="\n").writerows(rows)
    assert out.getvalue() == text.replace("\r\n", "\n"), f"{book}: a cell is not text to LibreOffice"
    print(f"LibreOffice: {book}.xlsx, {len(rows)} rows, every cell the text openpyxl read")
PY

# Refused before anything is written: no file given, more rows than a sheet
# holds (by -n and by names), each leaving an earlier workbook as it was.
cp "$work/digits.xlsx" "$work/kept.xlsx"
refused() {
    local expected=$1 status=0
    shift
    "$cli" "$@" >"$work/out" 2>"$work/err" || status=$?
    [ "$status" -eq 2 ] || fail "$* ended with $status, not 2: $(cat "$work/err")"
    grep -q -- "$expected" "$work/err" || fail "$* said: $(cat "$work/err")"
    [ ! -s "$work/out" ] || fail "$* wrote to standard output"
    cmp -s "$work/kept.xlsx" "$work/digits.xlsx" || fail "$* changed the earlier workbook"
}
refused "-o FILE" -f xlsx -n 3
refused "-o FILE" -f xlsx -n 3 -o -
refused "1048575" -f xlsx -n 1048576 -o "$work/kept.xlsx"
seq -f 'user%07g' 1048576 >"$work/many.txt"
refused "1048575" -f xlsx --names "$work/many.txt" -o "$work/kept.xlsx"
# A million rows and a header are what a sheet holds: the workbook is made.
head -n 1048575 "$work/many.txt" >"$work/most.txt"
"$cli" -l 8 -f xlsx --names "$work/most.txt" -o "$work/most.xlsx" ||
    fail "a workbook of 1048575 rows was refused"
"$python" -c '
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
sheet = z.read("xl/worksheets/sheet1.xml")
assert sheet.count(b"<row>") == 1048576, sheet.count(b"<row>")
' "$work/most.xlsx" || fail "the workbook of 1048575 rows does not read back"
echo "ok: refusals keep the earlier workbook; a full sheet of 1048575 rows is made"
