# The Windows archive, build-windows/sortena-VERSION-win64.zip:
#   cmake --build build-windows --target package
# with sortena.exe, sortena-cli.exe (Qt and the compiler's run-time linked
# in: they need no DLL but the system's), the README, the licence and the
# third-party notices; the installer (msi.cmake) is made from the same files.
install(TARGETS sortena sortena-cli RUNTIME DESTINATION .)
install(FILES packaging/windows/THIRD-PARTY-NOTICES.txt DESTINATION .)
# The README, Japanese first, as Notepad reads it right on every Windows:
# UTF-8 with a byte-order mark, CR LF lines.
string(ASCII 239 187 191 byte_order_mark)
file(READ packaging/windows/README.txt readme)
string(REPLACE "\n" "\r\n" readme "${readme}")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/windows/README.txt "${byte_order_mark}${readme}")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/windows/README.txt DESTINATION .)
# The program's own licence (MIT), named as Windows opens text files.
install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
# The notices of each library the programs carry, from the folder it was
# built into (Google Benchmark, built for the benchmark alone, is not in the
# zip and keeps none there).
foreach(prefix IN LISTS SORTENA_WINDOWS_PREFIX)
    if(EXISTS ${prefix}/licenses)
        install(DIRECTORY ${prefix}/licenses/ DESTINATION licenses)
    endif()
endforeach()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME sortena)
set(CPACK_PACKAGE_VENDOR "The Sortena authors")
set(CPACK_PACKAGE_FILE_NAME "${SORTENA_WINDOWS_PACKAGE}")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
