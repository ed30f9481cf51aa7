#!/usr/bin/env bash
# The Windows test bundle under wine, as a tester would take it to a Windows
# of their own: unpacked into an empty folder, its run-tests.cmd runs every
# test program it holds and prints a line for each (PASS, FAIL or SKIP and
# its name) and the summary "N passed, N failed, N skipped"; the same tests
# run by CTest in the build count the same, test by test; the tests that
# skip part of their work under wine list what they skipped, with why.
# Usage: test_bundle.sh BUNDLE BUILD
# Needs WINEPREFIX (scripts/wine-prefix) and an X server (DISPLAY), as the
# build's own tests under wine; exits 77 where wine is missing.
set -euo pipefail

bundle=$(realpath "$1")
build=$(realpath "$2")
: "${WINEPREFIX:?WINEPREFIX names the prefix (scripts/wine-prefix)}"
fail() {
    echo "FAILED: $*" >&2
    exit 1
}
pass() { echo "ok: $*"; }
for tool in wine wineserver ctest; do
    command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed; the bundle's test cannot run"; exit 77; }
done
[ -f "$bundle" ] || fail "no $bundle: make it (scripts/windows)"
[ "$build/sortena-cli.exe" -nt "$bundle" ] && fail "$bundle is older than the build: make it again (scripts/windows)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LANG=C.UTF-8 LC_ALL=C.UTF-8 WINEDEBUG=-all

# --- Unpacked into an empty folder and run, with nothing else set up.
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$bundle")
folder=$(find "$work/unpacked" -mindepth 1 -maxdepth 1 -type d)
[ -f "$folder/run-tests.cmd" ] && [ -f "$folder/tests.txt" ] || fail "the bundle holds no run-tests.cmd or tests.txt: $(ls "$folder")"
# As on a Japanese Windows (code page 932), whose code page the tests of the
# settings file and the main window are run in by CTest here: the runner
# passes its tests no code page of their own.
status=0
(cd "$folder" && LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 wine cmd /c run-tests.cmd) </dev/null >"$work/run.out" 2>"$work/wine.log" || status=$?
tr -d '\r' <"$work/run.out" >"$work/run.txt"
summary=$(tail -n 1 "$work/run.txt")
[[ $summary =~ ^([0-9]+)\ passed,\ ([0-9]+)\ failed,\ ([0-9]+)\ skipped$ ]] ||
    fail "run-tests.cmd ended without its summary: $(tail -n 20 "$work/run.txt")"
failed=${BASH_REMATCH[2]}
((failed == 0 && status == 0 || failed > 0 && status == 1)) ||
    fail "run-tests.cmd exited $status with $failed failed"
mapfile -t names < <(tr -d '\r' <"$folder/tests.txt")
((${#names[@]} > 0)) || fail "tests.txt names no test"
# Each test's result, as the runner gives it: "NAME RESULT", sorted.
grep -E '^(PASS|FAIL|SKIP)  [^ :]+( \(exit code -?[0-9]+\))?$' "$work/run.txt" | awk '{ print $2, $1 }' | sort >"$work/runner.results"
[ "$(wc -l <"$work/runner.results")" = "${#names[@]}" ] ||
    fail "run-tests.cmd gave $(wc -l <"$work/runner.results") results for ${#names[@]} tests: $(cat "$work/runner.results")"
pass "run-tests.cmd ran ${#names[@]} tests from an empty folder: $summary"

# --- CTest counts the same, test by test.
regex="^($(IFS='|'; echo "${names[*]}"))\$"
(cd "$build" && ctest -R "$regex" --timeout 300 --output-junit "$work/ctest.xml") >"$work/ctest.log" 2>&1 || true
[ -s "$work/ctest.xml" ] || fail "ctest wrote no results: $(tail -n 20 "$work/ctest.log")"
# Each test's result in CTest's JUnit file: PASS, FAIL or SKIP.
tr '\n' ' ' <"$work/ctest.xml" | grep -o '<testcase [^>]*>\(\s*<[a-z-]*\)\?' | awk '
    { match($0, /name="[^"]*"/); name = substr($0, RSTART + 6, RLENGTH - 7)
      result = "PASS"
      if ($0 ~ /status="fail"/ || $0 ~ /<failure$/) result = "FAIL"
      if ($0 ~ /status="notrun"/ || $0 ~ /status="disabled"/ || $0 ~ /<skipped$/) result = "SKIP"
      print name, result }' | sort >"$work/ctest.results"
diff "$work/ctest.results" "$work/runner.results" >"$work/results.diff" ||
    fail "the runner's results differ from CTest's (< CTest, > runner): $(cat "$work/results.diff")"
expected="$(grep -c ' PASS$' "$work/ctest.results" || true) passed, $(grep -c ' FAIL$' "$work/ctest.results" || true) failed, $(grep -c ' SKIP$' "$work/ctest.results" || true) skipped"
[ "$summary" = "$expected" ] || fail "the runner's summary is \"$summary\", CTest's \"$expected\""
pass "CTest counts the same tests the same: $expected"

# --- What only a Windows of its own shows skips under wine, saying so.
for name in test_FileWriter_windows test_Process_windows; do
    sed -n "/^PASS  $name\$/,/^\(PASS\|FAIL\|SKIP\)  [^ ]*\$/p" "$work/run.txt" | grep -q '^SKIP   : ' ||
        fail "$name lists no skipped test function under wine: $(grep -A5 "  $name\$" "$work/run.txt")"
done
pass "the tests of what wine cannot show list their skips, with why"
