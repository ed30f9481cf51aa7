#!/usr/bin/env bash
# The built programs carry Debian's hardening, read from their ELF files: a
# position-independent executable, read-only relocations after immediate
# binding, the stack protector, fortified libc calls, and control-flow
# protection instructions in the program's code. Where Debian's
# hardening-check (devscripts) is installed it must agree.
# Usage: test_hardening.sh PROGRAM...
set -euo pipefail

failed=0
fail() {
    echo "FAILED: $1: $2"
    failed=1
}

for program in "$@"; do
    header=$(readelf -hW "$program")
    segments=$(readelf -lW "$program")
    dynamic=$(readelf -dW "$program")
    symbols=$(readelf --dyn-syms -W "$program")
    grep -q 'Type:.*DYN' <<<"$header" || fail "$program" "not a position-independent executable"
    grep -q 'FLAGS_1.*PIE' <<<"$dynamic" || fail "$program" "not marked PIE"
    grep -q 'GNU_RELRO' <<<"$segments" || fail "$program" "no read-only relocations (RELRO)"
    grep -Eq '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' <<<"$dynamic" ||
        fail "$program" "no immediate binding (BIND_NOW)"
    grep -q '__stack_chk_fail' <<<"$symbols" || fail "$program" "no stack protector"
    grep -Eq '__[a-z_]+_chk(@|$| )' <<<"$symbols" || fail "$program" "no fortified libc call"
    # -fcf-protection puts an end-branch instruction at every function that
    # may be reached indirectly, main among them.
    objdump -d --no-show-raw-insn "$program" | grep -A1 '<main>:' | grep -q endbr64 ||
        fail "$program" "no control-flow protection (endbr64) in main"

    if command -v hardening-check >/dev/null; then
        # The control-flow property note needs every object of the link to
        # carry it, and Debian 12's C start files (crt1.o, crti.o) do not,
        # so the linker drops it for every program built here (Debian's own
        # /usr/bin/bash included); the instructions are checked above.
        if ! report=$(hardening-check --nocfprotection "$program"); then
            echo "$report"
            fail "$program" "hardening-check found a check missing"
        fi
    else
        echo "hardening-check is not installed (devscripts): checked with readelf only"
    fi
done

if [ "$failed" -ne 0 ]; then
    exit 1
fi
echo "hardened: $*"
