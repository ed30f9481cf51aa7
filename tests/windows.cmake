# The Windows tests, cross-built and run under wine (CTest's emulator,
# scripts/wine-run) on the X server that scripts/windows --test starts.

# The main window and the settings on a Japanese Windows (code page 932),
# the system their settings files come from.
set_tests_properties(test_MainForm test_settings
                     PROPERTIES ENVIRONMENT "LANG=ja_JP.UTF-8;LC_ALL=ja_JP.UTF-8")

# The run-time layer's side for Windows.
sortena_test(test_FileWriter_windows SOURCES runtime/windows/test_FileWriter.cpp
             support/windows/FileAccess.cpp LIBS sortena_runtime)
# The settings file's bytes against the system's profile functions, in the
# prefix's code page (1252) and in Japanese Windows' (932).
sortena_test(test_IniFile_windows SOURCES runtime/windows/test_IniFile.cpp LIBS sortena_runtime)
add_test(NAME test_IniFile_windows_932 COMMAND test_IniFile_windows)
set_tests_properties(test_IniFile_windows_932 PROPERTIES
    ENVIRONMENT "LANG=ja_JP.UTF-8;LC_ALL=ja_JP.UTF-8;SORTENA_EXPECT_ACP=932")
set_tests_properties(test_IniFile_windows PROPERTIES ENVIRONMENT "SORTENA_EXPECT_ACP=1252")

# The executables' PE headers: ASLR with high entropy, DEP, the stack
# protector and fortified calls, and no DLL but the system's.
add_test(NAME test_hardening_windows
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/build/test_hardening_windows.sh
                 $<TARGET_FILE:sortena> $<TARGET_FILE:sortena-cli>)


# The programs from the zip under wine, driven from outside on an X server
# of the test's own; the zip must be packed after the build (scripts/windows
# does).
add_test(NAME test_e2e_windows
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_e2e_windows.sh
                 ${CMAKE_BINARY_DIR}/${SORTENA_WINDOWS_PACKAGE}.zip $<TARGET_FILE:sortena>)
set_tests_properties(test_e2e_windows PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)

# Memory for secrets: locked while held, given back when freed.
sortena_test(test_SecretMemory_windows SOURCES runtime/windows/test_SecretMemory.cpp
             LIBS sortena_runtime psapi)
