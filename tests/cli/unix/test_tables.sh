#!/usr/bin/env bash
# sortena-cli's tables read back as a script or a spreadsheet's import reads
# them: Python's csv and json modules give the names in their order, Japanese
# names and names with commas and quotes among them, each beside a password
# as asked.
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
    rows = list(csv.reader(text.splitlines(keepends=True), delimiter=delimiter))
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
