#!/usr/bin/env bash
# The Windows programs' hardening, read from their PE headers: address space
# layout randomisation with high entropy (a relocatable image, 64-bit
# addresses), data execution prevention, the stack protector and fortified
# calls in the code, and no DLL but the system's (Qt, libsodium and the compiler's run-time
# libraries are inside).
# Usage: test_hardening.sh PROGRAM.exe...
set -euo pipefail
objdump=x86_64-w64-mingw32-objdump
nm=x86_64-w64-mingw32-nm

failed=0
fail() {
    echo "FAILED: $1: $2"
    failed=1
}

for program in "$@"; do
    name=$(basename "$program")
    headers=$("$objdump" -p "$program")
    characteristics=$(awk '/^DllCharacteristics/ {print $2; exit}' <<<"$headers")
    [ -n "$characteristics" ] || { fail "$name" "no DllCharacteristics in its headers"; continue; }
    value=$((16#$characteristics))
    ((value & 0x0040)) || fail "$name" "not relocatable (no DYNAMIC_BASE): no ASLR"
    ((value & 0x0020)) || fail "$name" "no HIGH_ENTROPY_VA: ASLR within 4 GB only"
    ((value & 0x0100)) || fail "$name" "not NX_COMPAT: no DEP"
    grep -q '^Characteristics.*\(relocations stripped\)' <<<"$headers" &&
        fail "$name" "relocations stripped: ASLR cannot move it"
    "$objdump" -h "$program" | grep -q ' \.reloc ' || fail "$name" "no .reloc section"
    # The stack protector's check, called from the program's functions.
    symbols=$("$nm" "$program")
    grep -q ' __stack_chk_fail$' <<<"$symbols" || fail "$name" "no stack protector"
    # Fortified calls: the checked copies that _FORTIFY_SOURCE calls.
    grep -q ' __memcpy_chk$' <<<"$symbols" || fail "$name" "no fortified calls"
    # Only the system's DLLs.
    while read -r dll; do
        case "${dll,,}" in
            kernel32.dll | user32.dll | gdi32.dll | advapi32.dll | shell32.dll | ole32.dll | \
                oleaut32.dll | comdlg32.dll | comctl32.dll | imm32.dll | winmm.dll | uxtheme.dll | \
                dwmapi.dll | shcore.dll | shlwapi.dll | version.dll | ws2_32.dll | netapi32.dll | userenv.dll | \
                uuid.dll | mpr.dll | winspool.drv | bcrypt.dll | wer.dll | setupapi.dll | \
                d3d9.dll | d3d11.dll | dxgi.dll | dwrite.dll | authz.dll | wtsapi32.dll | \
                msvcrt.dll | api-ms-win-*.dll) ;;
            *) fail "$name" "needs $dll, which Windows does not have" ;;
        esac
    done < <(awk '/DLL Name:/ {print $3}' <<<"$headers")
done

if ((failed)); then
    exit 1
fi
echo "PASSED: ASLR (high entropy), DEP, stack protector, fortified calls, system DLLs only: $*"
