#!/usr/bin/env bash
# sortena-cli's tables read back as a script or a spreadsheet's import reads
# them: Python's csv and json modules give the names in their order, Japanese
# names and names with commas and quotes among them, each beside a password
# as asked; the TSV as cut, awk and the shell's read split it.
set -euo pipefail
cli=$1
command -v python3 >/dev/null || { echo "SKIP: python3 is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '%s\r\n' '山田 花子' 'Tanaka, Taro' '"Quoted" Name' '' "O'Brien; \"x\", y" ' spaced ' \
    'Ünïcode 名前' >"$work/names.txt"
for format in csv tsv json; do
    "$cli" --every-class -c luds -r 8-16 -f "$format" --names "$work/names.txt" \
        -o "$work/list.$format"
done
"$cli" -c s -l 12 -f csv --bom --names - <"$work/names.txt" >"$work/marked.csv"

# The TSV's fields are its text between tabs, quotes and all.
tr -d '\r' <"$work/list.tsv" | tail -n +2 | cut -f1 >"$work/cut.txt"
tr -d '\r' <"$work/names.txt" | grep . >"$work/expected.txt"
cmp -s "$work/cut.txt" "$work/expected.txt" || { echo "FAILED: cut -f1 gives: $(cat "$work/cut.txt")"; exit 1; }
awk -F'\t' 'NR > 1 { sub(/\r$/, "", $2); print $1 "|" length($2) }' "$work/list.tsv" >"$work/awk.txt"
read_rows=0
while IFS=$'\t' read -r name password; do
    password=${password%$'\r'}
    [ "$name" = "$(sed -n "$((read_rows + 1))p" "$work/expected.txt")" ] ||
        { echo "FAILED: read gives the name '$name' on row $((read_rows + 1))"; exit 1; }
    [ "$(sed -n "$((read_rows + 1))p" "$work/awk.txt")" = "$name|${#password}" ] ||
        { echo "FAILED: awk -F'\t' and read differ on row $((read_rows + 1))"; exit 1; }
    ((${#password} >= 8 && ${#password} <= 16)) ||
        { echo "FAILED: read gives the password '$password' for $name"; exit 1; }
    read_rows=$((read_rows + 1))
done < <(tail -n +2 "$work/list.tsv")
[ "$read_rows" -eq "$(wc -l <"$work/expected.txt")" ] || { echo "FAILED: read gives $read_rows rows"; exit 1; }

python3 - "$work" <<'PY'
import csv, json, string, sys

work = sys.argv[1]
names = ["山田 花子", "Tanaka, Taro", '"Quoted" Name', "O'Brien; \"x\", y", " spaced ", "Ünïcode 名前"]
classes = [string.ascii_lowercase, string.ascii_uppercase, string.digits,
           "!\"#$%&'()=~|`{+*}<>?_-^\\@[;:],./"]

def check(rows, where, length=range(8, 17), every=True):
    assert [r[0] for r in rows] == names, (where, [r[0] for r in rows])
    for name, password in rows:
        assert len(password) in length, (where, name, password)
        assert all(c in "".join(classes) for c in password), (where, password)
        if every:
            assert all(any(c in k for c in password) for k in classes), (where, password)

for fmt, delimiter in (("csv", ","), ("tsv", "\t")):
    with open(f"{work}/list.{fmt}", encoding="utf-8", newline="") as f:
        text = f.read()
    assert not text.startswith("\ufeff"), fmt
    assert text.endswith("\r\n") and "\n" not in text.replace("\r\n", ""), fmt
    # TSV as IANA has it: no field is quoted, a quote is a character.
    quoting = csv.QUOTE_NONE if fmt == "tsv" else csv.QUOTE_MINIMAL
    rows = list(csv.reader(text.splitlines(keepends=True), delimiter=delimiter, quoting=quoting))
    assert rows[0] == ["name", "password"], (fmt, rows[0])
    check(rows[1:], fmt)

with open(f"{work}/list.json", encoding="utf-8") as f:
    items = json.load(f)
check([(item["name"], item["password"]) for item in items], "json")
assert all(set(item) == {"name", "password"} for item in items)

with open(f"{work}/marked.csv", encoding="utf-8-sig", newline="") as f:
    raw = f.read()
with open(f"{work}/marked.csv", "rb") as f:
    assert f.read(3) == b"\xef\xbb\xbf"
rows = list(csv.reader(raw.splitlines(keepends=True)))
assert rows[0] == ["name", "password"]
check(rows[1:], "marked", length=[12], every=False)
print("tables read back:", len(names), "names each in csv, tsv, json and a marked csv")
PY
