#!/usr/bin/env bash
# The Windows programs' hardening, read from their PE headers: address space
# layout randomisation with high entropy (a relocatable image, 64-bit
# addresses), data execution prevention, the stack protector and fortified
# calls in the code, and no DLL but the system's (Qt, libsodium and the
# compiler's run-time libraries are inside): at start only the KnownDLLs,
# every other one loaded when first called, from System32 alone.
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
    # Imported at load time: only the KnownDLLs, which Windows maps from
    # System32 whatever the program's folder holds (and the API sets).
    imports=$(awk '/DLL Name:/ {print $3}' <<<"$headers")
    [ -n "$imports" ] || fail "$name" "no import table found in its headers"
    while read -r dll; do
        case "${dll,,}" in
            advapi32.dll | comdlg32.dll | gdi32.dll | imm32.dll | kernel32.dll | msvcrt.dll | \
                ole32.dll | oleaut32.dll | setupapi.dll | shcore.dll | shell32.dll | shlwapi.dll | \
                user32.dll | ws2_32.dll | api-ms-win-*.dll) ;;
            *) fail "$name" "loads $dll at start, from its own folder first (not a KnownDLL)" ;;
        esac
    done <<<"$imports"
    # Every other DLL is the system's, loaded when first called, after the
    # program has limited the DLL search to System32: a delay-import
    # descriptor each (the linker fills no delay-import directory, so they
    # are read from the symbols), and the call that limits the search.
    delayed=$(sed -n 's/^[0-9a-f]* T __DELAY_IMPORT_DESCRIPTOR_lib\(.*\)_a$/\1/p' <<<"$symbols")
    [ -n "$delayed" ] || fail "$name" "delay-loads no DLL"
    while read -r dll; do
        [ -n "$dll" ] || continue
        case "${dll,,}" in
            authz | bcrypt | comctl32 | d3d9 | d3d11 | dwmapi | dwrite | dxgi | mpr | netapi32 | \
                userenv | uxtheme | version | wer | winmm | winspool | wtsapi32) ;;
            *) fail "$name" "delay-loads $dll, which Windows does not have" ;;
        esac
    done <<<"$delayed"
    grep -q ' __imp_SetDefaultDllDirectories$' <<<"$symbols" ||
        fail "$name" "does not limit the DLL search to System32 (no SetDefaultDllDirectories)"
done

if ((failed)); then
    exit 1
fi
echo "PASSED: ASLR (high entropy), DEP, stack protector, fortified calls, KnownDLLs at start and other system DLLs from System32 only: $*"
