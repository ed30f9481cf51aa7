# The Windows test bundle, build-windows/sortena-tests-VERSION-win64.zip:
# every test program that CTest runs in the Windows build, with
# sortena-cli.exe for the tests that run it, and run-tests.cmd, which runs
# them on a Windows of its own with nothing else set up:
#   cmake -DBUILD=build-windows -DVERSION=1.0.0.0 [-DSTRIP=x86_64-w64-mingw32-strip]
#         -DOUTPUT=/absolute/sortena-tests-VERSION-win64.zip -P packaging/windows/tests-bundle.cmake
# The tests are CTest's own (ctest --show-only=json-v1): each one that runs a
# program of the build (through the emulator, wine), with its arguments and
# its environment. Those that run a script (bash) need the build machine and
# stay out. The programs need no DLL but the system's (a static Qt).
cmake_minimum_required(VERSION 3.25)
foreach(var BUILD VERSION OUTPUT)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "tests-bundle.cmake needs -D${var}=...")
    endif()
endforeach()

execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --show-only=json-v1
                WORKING_DIRECTORY "${BUILD}" OUTPUT_VARIABLE json COMMAND_ERROR_IS_FATAL ANY)
get_filename_component(name "${OUTPUT}" NAME_WLE)
get_filename_component(out_dir "${OUTPUT}" DIRECTORY)
set(work "${out_dir}/tests-bundle-${VERSION}")
set(stage "${work}/${name}")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${stage}/tests")

# One `call :run` a test, between the lines that set its environment and
# clear it again: the environment the program gets under wine, which passes
# WINEQT_NAME on as QT_NAME and no QT_ variable of its own (Qt's offscreen
# platform is not linked in: every test runs on the windows one).
# SORTENA_EXPECT_ACP, LANG and LC_ALL give a test under wine the code page
# of a Windows it is to be run as; on a Windows of its own a test runs in
# the system's code page and language, whichever they are.
set(calls "")
set(names "")
string(JSON count LENGTH "${json}" tests)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
    string(JSON test GET "${json}" tests ${i})
    string(JSON test_name GET "${test}" name)
    string(JSON program GET "${test}" command 1)
    if(NOT program MATCHES "\\.exe$")
        continue()
    endif()
    get_filename_component(exe "${program}" NAME)
    file(COPY_FILE "${program}" "${stage}/tests/${exe}" ONLY_IF_DIFFERENT)
    set(arguments "")
    string(JSON words LENGTH "${test}" command)
    if(words GREATER 2)
        math(EXPR last_word "${words} - 1")
        foreach(w RANGE 2 ${last_word})
            string(JSON word GET "${test}" command ${w})
            string(APPEND arguments " \"${word}\"")
        endforeach()
    endif()
    set(environment "")
    set(skip_code "-")
    string(JSON properties ERROR_VARIABLE no_properties GET "${test}" properties)
    if(NOT no_properties)
        string(JSON property_count LENGTH "${properties}")
        math(EXPR last_property "${property_count} - 1")
        foreach(p RANGE ${last_property})
            string(JSON property_name GET "${properties}" ${p} name)
            if(property_name STREQUAL "ENVIRONMENT")
                string(JSON variable_count LENGTH "${properties}" ${p} value)
                math(EXPR last_variable "${variable_count} - 1")
                foreach(v RANGE ${last_variable})
                    string(JSON variable GET "${properties}" ${p} value ${v})
                    if(variable MATCHES "^WINE(QT_.*)")
                        list(APPEND environment "${CMAKE_MATCH_1}")
                    elseif(NOT variable MATCHES "^(QT_|SORTENA_EXPECT_ACP=|LANG=|LC_ALL=)")
                        list(APPEND environment "${variable}")
                    endif()
                endforeach()
            elseif(property_name STREQUAL "SKIP_RETURN_CODE")
                string(JSON skip_code GET "${properties}" ${p} value)
            endif()
        endforeach()
    endif()
    foreach(variable IN LISTS environment)
        string(APPEND calls "set \"${variable}\"\n")
    endforeach()
    string(APPEND calls "call :run ${test_name} ${skip_code} ${exe}${arguments}\n")
    foreach(variable IN LISTS environment)
        string(REGEX REPLACE "=.*" "=" cleared "${variable}")
        string(APPEND calls "set \"${cleared}\"\n")
    endforeach()
    string(APPEND names "${test_name}\n")
endforeach()
if(names STREQUAL "")
    message(FATAL_ERROR "CTest names no test program in ${BUILD}")
endif()
if(NOT EXISTS "${BUILD}/sortena-cli.exe")
    message(FATAL_ERROR "${BUILD} holds no sortena-cli.exe")
endif()
file(COPY_FILE "${BUILD}/sortena-cli.exe" "${stage}/tests/sortena-cli.exe")
# Without their symbols, as the zip's programs are (a tenth of the size).
if(DEFINED STRIP)
    file(GLOB programs "${stage}/tests/*.exe")
    execute_process(COMMAND ${STRIP} ${programs} COMMAND_ERROR_IS_FATAL ANY)
endif()

# The runner and the list of its tests (for the check that CTest counts the
# same), with CR LF lines, as cmd and Notepad read them.
file(READ "${CMAKE_CURRENT_LIST_DIR}/run-tests.cmd.in" runner)
string(REPLACE "@TESTS@" "${calls}" runner "${runner}")
string(REPLACE "@VERSION@" "${VERSION}" runner "${runner}")
string(REPLACE "\n" "\r\n" runner "${runner}")
file(WRITE "${stage}/run-tests.cmd" "${runner}")
string(REPLACE "\n" "\r\n" names "${names}")
file(WRITE "${stage}/tests.txt" "${names}")

file(REMOVE "${OUTPUT}")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf "${OUTPUT}" --format=zip "${name}"
                WORKING_DIRECTORY "${work}" COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE "${work}")
