# The system DLLs that Windows does not keep among its KnownDLLs are loaded
# only when first called (delay-load), and from System32 alone: the loader
# looks for a program's static imports in the program's own folder first,
# and that folder is one the user writes (often Downloads), where a page can
# leave a DLL of the same name. The program sets its DLL search to System32
# before anything of it runs (runtime/windows/Process.cpp); the delay-load
# helper then loads each DLL by that rule.
#
# For each such DLL, a delay-import library of the same name is made from
# the cross compiler's import library (its functions; a data export cannot
# be delay-loaded, and a use of one fails the link) and put first on the
# linker's search path, so that every -lNAME, Qt's own among them, takes it.
set(SORTENA_DELAY_LOADED
    authz bcrypt comctl32 d3d9 d3d11 dwmapi dwrite dxgi mpr netapi32 userenv uxtheme version
    wer winmm winspool wtsapi32)
set(delay_dir ${CMAKE_BINARY_DIR}/delay-imports)
file(MAKE_DIRECTORY ${delay_dir})
find_program(SORTENA_MINGW_NM ${SORTENA_MINGW}-nm REQUIRED)
find_program(SORTENA_MINGW_DLLTOOL ${SORTENA_MINGW}-dlltool REQUIRED)
foreach(lib IN LISTS SORTENA_DELAY_LOADED)
    find_file(import_${lib} lib${lib}.a PATHS /usr/${SORTENA_MINGW}/lib NO_DEFAULT_PATH
              NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    set(dll ${lib}.dll)
    if(lib STREQUAL "winspool")
        set(dll winspool.drv)
    endif()
    execute_process(COMMAND ${SORTENA_MINGW_NM} ${import_${lib}}
                    OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
    # A function has its thunk (T NAME) beside its import slot (I __imp_NAME).
    string(REGEX MATCHALL "[0-9a-f]+ T [A-Za-z_][A-Za-z0-9_@?$]*" thunks "${symbols}")
    set(def "LIBRARY ${dll}\nEXPORTS\n")
    foreach(thunk IN LISTS thunks)
        string(REGEX REPLACE "^[0-9a-f]+ T " "" name "${thunk}")
        string(APPEND def "${name}\n")
    endforeach()
    file(WRITE ${delay_dir}/${lib}.def "${def}")
    # Made where it lies: its descriptor is named for the file, not the path.
    execute_process(COMMAND ${SORTENA_MINGW_DLLTOOL} --input-def ${lib}.def --dllname ${dll}
                            --output-delaylib lib${lib}.a
                    WORKING_DIRECTORY ${delay_dir} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
add_link_options(-L${delay_dir})
