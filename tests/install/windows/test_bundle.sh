#!/usr/bin/env bash
# The Windows test bundle under wine, as a tester takes it to a Windows of
# their own: unpacked into an empty folder, its run-tests.cmd runs every
# test program it holds and prints a line for each (PASS, FAIL or SKIP and
# its name) and the summary "N passed, N failed, N skipped". It runs as on
# a Japanese Windows (code page 932, Japanese display language), where the
# build's tests ran in CTest each in the code page it asks for: the two
# must give the same result for every test, and so the same summary. The
# tests of what wine cannot show list what they skipped, with why.
# Usage: test_bundle.sh BUNDLE RESULTS
#   RESULTS: CTest's JUnit file of the build's run (ctest --output-junit).
# Needs WINEPREFIX (scripts/wine-prefix), an X server (DISPLAY) and the
# C library's Japanese locale source (Debian's locales); scripts/windows
# --test runs it after CTest.
set -euo pipefail

bundle=$(realpath "$1")
results=$(realpath "$2")
: "${WINEPREFIX:?WINEPREFIX names the prefix (scripts/wine-prefix)}"
: "${DISPLAY:?DISPLAY names the X server the tests draw on}"
fail() {
    echo "FAILED: $*" >&2
    exit 1
}
pass() { echo "ok: $*"; }
[ -f "$bundle" ] || fail "no $bundle: make it (scripts/windows)"
[ -s "$results" ] || fail "no CTest results in $results"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Wine takes its code page from the Unix locale, and names Unix files in
# the locale's encoding: a Japanese UTF-8 locale of the test's own, which
# needs no root (the system may have none).
mkdir "$work/locale"
localedef -i ja_JP -f UTF-8 "$work/locale/ja_JP.UTF-8" 2>"$work/localedef.log" ||
    fail "no Japanese locale could be made (Debian's locales): $(cat "$work/localedef.log")"

# --- Unpacked into an empty folder and run, with nothing else set up.
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$bundle")
folder=$(find "$work/unpacked" -mindepth 1 -maxdepth 1 -type d)
[ -f "$folder/run-tests.cmd" ] && [ -f "$folder/tests.txt" ] ||
    fail "the bundle holds no run-tests.cmd or tests.txt: $(ls "$work/unpacked" "$folder")"
status=0
(cd "$folder" && LOCPATH=$work/locale LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 WINEDEBUG=-all \
    timeout 1800 wine cmd /c run-tests.cmd) </dev/null >"$work/run.out" 2>"$work/wine.log" || status=$?
tr -d '\r' <"$work/run.out" >"$work/run.txt"
summary=$(tail -n 1 "$work/run.txt")
[[ $summary =~ ^([0-9]+)\ passed,\ ([0-9]+)\ failed,\ ([0-9]+)\ skipped$ ]] ||
    fail "run-tests.cmd (exit status $status) ended without its summary: $(tail -n 40 "$work/run.txt")"
failed=${BASH_REMATCH[2]}
((failed == 0 && status == 0 || failed > 0 && status == 1)) ||
    fail "run-tests.cmd exited $status with $failed failed"
mapfile -t names < <(tr -d '\r' <"$folder/tests.txt")
((${#names[@]} > 0)) || fail "tests.txt names no test"
# Each test's result, as the runner gives it: "NAME RESULT", sorted.
grep -E '^(PASS|FAIL|SKIP)  [^ :]+( \(exit code -?[0-9]+\))?$' "$work/run.txt" |
    awk '{ print $2, $1 }' | sort >"$work/runner.results"
[ "$(wc -l <"$work/runner.results")" = "${#names[@]}" ] ||
    fail "run-tests.cmd gave $(wc -l <"$work/runner.results") results for ${#names[@]} tests: $(cat "$work/runner.results")"
pass "run-tests.cmd ran ${#names[@]} tests from an empty folder: $summary"

# --- CTest's results of the same tests: PASS, FAIL or SKIP each.
tr '\n' ' ' <"$results" | grep -o '<testcase [^>]*>\(\s*<[a-z-]*\)\?' | awk '
    { match($0, /name="[^"]*"/); name = substr($0, RSTART + 6, RLENGTH - 7)
      result = "PASS"
      if ($0 ~ /status="fail"/ || $0 ~ /<failure$/) result = "FAIL"
      if ($0 ~ /status="notrun"/ || $0 ~ /status="disabled"/ || $0 ~ /<skipped$/) result = "SKIP"
      print name, result }' | sort >"$work/ctest.all"
printf '%s\n' "${names[@]}" | sort >"$work/names"
join "$work/names" "$work/ctest.all" >"$work/ctest.results"
[ "$(wc -l <"$work/ctest.results")" = "${#names[@]}" ] ||
    fail "CTest's results name $(wc -l <"$work/ctest.results") of the bundle's ${#names[@]} tests: $(join -v 1 "$work/names" "$work/ctest.all")"
diff "$work/ctest.results" "$work/runner.results" >"$work/results.diff" || {
    for name in $(diff "$work/ctest.results" "$work/runner.results" | sed -n 's/^> \([^ ]*\) FAIL$/\1/p'); do
        echo "--- $name in the runner:" >&2
        sed -n "/^FAIL  $name /,/^\(PASS\|FAIL\|SKIP\)  [^ ]/p" "$work/run.txt" | grep -a 'FAIL\|Actual\|Expected\|Totals' >&2 || true
    done
    fail "the runner's results differ from CTest's (< CTest, > runner): $(cat "$work/results.diff")"
}
expected="$(grep -c ' PASS$' "$work/ctest.results" || true) passed, $(grep -c ' FAIL$' "$work/ctest.results" || true) failed, $(grep -c ' SKIP$' "$work/ctest.results" || true) skipped"
[ "$summary" = "$expected" ] || fail "the runner's summary is \"$summary\", CTest's \"$expected\""
pass "CTest gives the same tests the same results: $expected"

# --- What only a Windows of its own shows skips under wine, saying why.
for name in test_FileWriter_windows test_Process_windows; do
    sed -n "/^PASS  $name\$/,/^\(PASS\|FAIL\|SKIP\)  [^ ]*\$/p" "$work/run.txt" | grep -q '^SKIP   : ' ||
        fail "$name lists no skipped test function under wine: $(grep -A5 "  $name\$" "$work/run.txt")"
done
pass "the tests of what wine cannot show list their skips, with why"
