# The layers as the compiler saw them: reads the dependency files that the
# build wrote for every object of the program's libraries and programs, and
# checks that
#  - each folder of src/ includes only its own headers and those of the
#    layers below it:
#      runtime                             the run-time layer (QtCore)
#      engine    runtime                   passwords: settings, classes, runs
#      workbook  runtime                   a spreadsheet of text cells (zip, XML)
#      storage   runtime engine workbook   what is kept: settings file, lists
#      toolkit   runtime                   the window toolkit (Qt Widgets)
#      window    runtime engine storage toolkit product    the window program
#      cli       runtime engine storage workbook product   sortena-cli
#  - nothing below the windows, nor the command line, includes a header of
#    Qt's GUI or Widgets modules,
#  - no unit includes the header of a unit whose source includes its own
#    header back,
#  - only the files in an operating system's own folders (posix, unix, x11,
#    wayland, windows) include its headers: <sys/...>, <unistd.h>,
#    <fcntl.h>, <dirent.h>, <pthread.h>, xcb, wayland, fontconfig,
#  - the window program links none of the command line's libraries, and the
#    command line none of the toolkit's or the windows'.
# Usage: cmake -DBUILD_DIR=<build tree> -DSOURCE_DIR=<source tree>
#              -DWINDOW_LINKS=<a,b,...> -DCLI_LINKS=<a,b,...> -P layers.cmake
cmake_minimum_required(VERSION 3.25)

set(src "${SOURCE_DIR}/src")
set(failures "")

# What each folder may include besides itself. The product's build settings
# (product/) are generated into the build tree and belong to no layer.
set(below_runtime "")
set(below_engine runtime)
set(below_workbook runtime)
set(below_storage runtime engine workbook)
set(below_toolkit runtime)
set(below_window runtime engine storage toolkit product)
set(below_cli runtime engine storage workbook product)
set(windowless runtime engine workbook storage cli)

# The libraries and programs whose objects are read.
set(targets sortena_runtime sortena_engine sortena_workbook sortena_storage sortena_toolkit
            sortena_window sortena_cli sortena sortena-cli)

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

# Every object of a library or program: its source and what it includes.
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
foreach(target IN LISTS targets)
    objects_of(${target} depfiles)
    foreach(depfile IN LISTS depfiles)
        read_depfile("${depfile}" paths)
        list(GET paths 0 source)
        list(REMOVE_AT paths 0)
        if(NOT EXISTS "${source}" OR NOT source MATCHES "^${src}/")
            continue() # generated (moc, resources), or left over from a source since moved
        endif()
        file(RELATIVE_PATH source_rel "${src}" "${source}")
        string(REGEX REPLACE "/.*" "" layer "${source_rel}")
        if(NOT DEFINED below_${layer})
            fail("${source_rel} lies in ${layer}/, which is no layer")
            continue()
        endif()
        foreach(path IN LISTS paths)
            if(layer IN_LIST windowless AND path MATCHES "/Qt(Gui|Widgets)/")
                fail("${source_rel} (${layer}, below the windows) includes ${path}")
            endif()
            if(NOT path MATCHES "^${src}/")
                continue()
            endif()
            file(RELATIVE_PATH own "${src}" "${path}")
            string(REGEX REPLACE "/.*" "" used "${own}")
            if(NOT used STREQUAL layer AND NOT used IN_LIST below_${layer})
                fail("${source_rel} (${layer}) includes ${own} (${used})")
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

# Nothing of the program's own lies loose in src/.
file(GLOB loose "${src}/*.cpp" "${src}/*.h" "${src}/*.in")
foreach(file IN LISTS loose)
    file(RELATIVE_PATH rel "${src}" "${file}")
    fail("src/${rel} lies in no layer's folder")
endforeach()

# The operating system's headers, named by the program's own files: only
# those in a system's folder may.
file(GLOB_RECURSE own_files "${src}/*.cpp" "${src}/*.h")
foreach(file IN LISTS own_files)
    file(RELATIVE_PATH rel "${src}" "${file}")
    if(rel MATCHES "^[^/]+/(posix|unix|x11|wayland|windows)/")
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

# What each program links.
string(REPLACE "," ";" window_links "${WINDOW_LINKS}")
string(REPLACE "," ";" cli_links "${CLI_LINKS}")
if(NOT window_links OR NOT cli_links)
    fail("the programs' libraries were not given (-DWINDOW_LINKS, -DCLI_LINKS)")
endif()
foreach(library IN LISTS window_links)
    if(library MATCHES "^sortena_cli")
        fail("the window program links ${library}, the command line's")
    endif()
endforeach()
foreach(library IN LISTS cli_links)
    if(library MATCHES "^sortena_(toolkit|window)")
        fail("sortena-cli links ${library}, a library of windows")
    endif()
endforeach()

if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "Layers crossed:\n  ${text}")
endif()
list(LENGTH unit_headers edges)
message(STATUS "Layers kept: ${edges} uses between units, all one way; "
               "sortena links ${WINDOW_LINKS}; sortena-cli links ${CLI_LINKS}")
