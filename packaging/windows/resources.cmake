# Windows resources of the two programs: a manifest (per-monitor DPI
# awareness v2, common controls 6, the invoking user's rights), the icon as
# the main icon, and a version record. The icon is made from the XPM source
# by the host's icon tool (the Linux build's, SORTENA_HOST_TOOLS_DIR).
find_program(SORTENA_ICON_TOOL icon_png HINTS ${SORTENA_HOST_TOOLS_DIR} NO_DEFAULT_PATH REQUIRED)
set(SORTENA_ICO ${CMAKE_CURRENT_BINARY_DIR}/windows/sortena.ico)
add_custom_command(
    OUTPUT ${SORTENA_ICO}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/windows
    COMMAND ${SORTENA_ICON_TOOL} ${CMAKE_CURRENT_SOURCE_DIR}/src/window/resources/sortena.xpm ${SORTENA_ICO}
    DEPENDS src/window/resources/sortena.xpm
    COMMENT "Writing the Windows icon")
# The programs are defined in folders of their own, which see the icon's
# rule only through a target of this folder.
add_custom_target(sortena_windows_icon DEPENDS ${SORTENA_ICO})

function(sortena_windows_resources target description)
    set(SORTENA_EXE_NAME ${target})
    set(SORTENA_DESCRIPTION "${description}")
    set(SORTENA_MANIFEST_NAME ${target})
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/windows/${target})
    set(SORTENA_MANIFEST ${dir}/${target}.manifest)
    configure_file(${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows/sortena.manifest.in
                   ${SORTENA_MANIFEST} @ONLY)
    configure_file(${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows/program.rc.in
                   ${dir}/${target}.rc @ONLY)
    target_sources(${target} PRIVATE ${dir}/${target}.rc)
    set_source_files_properties(${dir}/${target}.rc TARGET_DIRECTORY ${target} PROPERTIES
        OBJECT_DEPENDS "${SORTENA_ICO};${SORTENA_MANIFEST}")
    add_dependencies(${target} sortena_windows_icon)
endfunction()

sortena_windows_resources(sortena "ソルテナ: パスワードの一括生成")
sortena_windows_resources(sortena-cli "ソルテナ: パスワードの一括生成 (コマンドライン)")
# The window program starts without a console.
set_target_properties(sortena PROPERTIES WIN32_EXECUTABLE ON)
