# The layers as the compiler saw them: reads the dependency files that the
# build wrote for every object of the program's libraries and checks that
#  - the run-time layer (src/runtime), the program's own units below the
#    windows (sortena_core) and the command-line program (sortena-cli)
#    include no header of Qt's GUI or Widgets modules, nor of the toolkit,
#  - the run-time layer includes nothing of the toolkit or the program,
#  - the toolkit layer (src/toolkit) includes nothing of the program's own,
#  - no unit includes, directly or not, the header of a unit whose source
#    includes its own header back,
#  - only the files in an operating system's own folders (runtime/posix,
#    toolkit/unix, toolkit/x11, toolkit/wayland, and those for other
#    systems) include its headers: <sys/...>, <unistd.h>, <fcntl.h>,
#    <dirent.h>, <pthread.h>, xcb, wayland, fontconfig.
# Usage: cmake -DBUILD_DIR=<build tree> -DSOURCE_DIR=<source tree> -P layers.cmake
cmake_minimum_required(VERSION 3.25)

set(src "${SOURCE_DIR}/src")
set(failures "")

# The headers that one object's source includes, directly or not.
function(read_depfile depfile out_var)
    file(READ "${depfile}" text)
    string(REPLACE "\\\n" " " text "${text}")
    string(REPLACE "\\ " "<space>" text "${text}")
    string(REGEX REPLACE "[ \t\r\n]+" ";" tokens "${text}")
    set(paths "")
    foreach(token IN LISTS tokens)
        string(REPLACE "<space>" " " token "${token}")
        if(token MATCHES ":$" OR token STREQUAL "")
            continue()
        endif()
        list(APPEND paths "${token}")
    endforeach()
    set(${out_var} "${paths}" PARENT_SCOPE)
endfunction()

# Every object of a library: its source and what it includes.
function(objects_of target out_var)
    file(GLOB_RECURSE depfiles "${BUILD_DIR}/*.o.d")
    list(FILTER depfiles INCLUDE REGEX "/CMakeFiles/${target}\\.dir/")
    if(NOT depfiles)
        message(FATAL_ERROR "No dependency files of ${target} under ${BUILD_DIR}: build it first")
    endif()
    set(${out_var} "${depfiles}" PARENT_SCOPE)
endfunction()

macro(fail message)
    list(APPEND failures "${message}")
endmacro()

set(unit_headers "")
foreach(target sortena_runtime sortena_toolkit sortena_core sortena_ui sortena-cli)
    objects_of(${target} depfiles)
    foreach(depfile IN LISTS depfiles)
        read_depfile("${depfile}" paths)
        list(GET paths 0 source)
        list(REMOVE_AT paths 0)
        if(NOT EXISTS "${source}")
            continue() # left over from a source since moved or removed
        endif()
        file(RELATIVE_PATH source_rel "${src}" "${source}")
        foreach(path IN LISTS paths)
            set(own "")
            if(path MATCHES "^${src}/")
                file(RELATIVE_PATH own "${src}" "${path}")
            endif()
            set(windowless FALSE)
            if(target MATCHES "^(sortena_runtime|sortena_core|sortena-cli)$")
                set(windowless TRUE)
            endif()
            if(windowless AND path MATCHES "/Qt(Gui|Widgets)/")
                fail("${source_rel} (${target}) includes ${path}")
            endif()
            if(target STREQUAL "sortena_runtime" AND own AND NOT own MATCHES "^runtime/")
                fail("${source_rel} (run-time layer) includes ${own}")
            endif()
            if(windowless AND own MATCHES "^toolkit/")
                fail("${source_rel} (below the windows) includes ${own}")
            endif()
            if(target STREQUAL "sortena_toolkit" AND own AND NOT own MATCHES "^(runtime|toolkit)/")
                fail("${source_rel} (toolkit layer) includes the program's ${own}")
            endif()
            if(own MATCHES "\\.h$")
                string(REGEX REPLACE "\\.cpp$" "" unit "${source_rel}")
                string(REGEX REPLACE "\\.h$" "" header_unit "${own}")
                if(NOT unit STREQUAL header_unit)
                    list(APPEND unit_headers "${unit}>${header_unit}")
                endif()
            endif()
        endforeach()
    endforeach()
endforeach()

# The operating system's headers, named by the program's own files: only
# those in a system's folder may.
file(GLOB_RECURSE own_files "${src}/*.cpp" "${src}/*.h")
foreach(file IN LISTS own_files)
    file(RELATIVE_PATH rel "${src}" "${file}")
    if(rel MATCHES "^(runtime|toolkit)/(posix|unix|x11|wayland|windows)/")
        continue()
    endif()
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*<")
    foreach(line IN LISTS includes)
        if(line MATCHES "<(sys/[^>]+|unistd\\.h|fcntl\\.h|dirent\\.h|pthread\\.h|xcb/[^>]+|wayland[^>]*|fontconfig/[^>]+)>")
            fail("${rel} includes <${CMAKE_MATCH_1}>, a header of the operating system, outside a system's folder")
        endif()
    endforeach()
endforeach()

# A unit that uses another whose source uses it back.
list(REMOVE_DUPLICATES unit_headers)
foreach(edge IN LISTS unit_headers)
    string(REPLACE ">" ";" pair "${edge}")
    list(GET pair 0 a)
    list(GET pair 1 b)
    if("${b}>${a}" IN_LIST unit_headers AND a STRLESS b)
        fail("${a} and ${b} include each other's header")
    endif()
endforeach()

if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "Layers crossed:\n  ${text}")
endif()
list(LENGTH unit_headers edges)
message(STATUS "Layers kept: ${edges} uses between units, all one way")
