# A portable folder (the settings file lies beside the program, or in the
# user's own folder where the folder may not be written), laid out by
#   cmake --install build --prefix DIR
# with the program, the command-line program, their manual pages
# (man -M DIR/man sortena-cli), its icon, a desktop entry for that folder, and
# install-desktop-entry, which adds the entry to the user's own menu.
add_executable(icon_png tools/icon_png.cpp)
target_link_libraries(icon_png PRIVATE Qt6::Gui)
add_custom_command(
    OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/sortena.png
    COMMAND icon_png ${CMAKE_CURRENT_SOURCE_DIR}/src/window/resources/sortena.xpm
            ${CMAKE_CURRENT_BINARY_DIR}/sortena.png
    DEPENDS icon_png src/window/resources/sortena.xpm
    COMMENT "Writing the icon as PNG")
add_custom_target(sortena_icon ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/sortena.png)
install(TARGETS sortena sortena-cli RUNTIME DESTINATION .)
# The manual pages of both programs where man finds them with MANPATH (or
# man -M) pointing at the folder's man/: English, and Japanese for ja locales.
install(FILES packaging/man/sortena.1 packaging/man/sortena-cli.1 DESTINATION man/man1)
install(FILES packaging/man/ja/sortena.1 packaging/man/ja/sortena-cli.1 DESTINATION man/ja/man1)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/sortena.png LICENSE DESTINATION .)
install(PROGRAMS packaging/install-desktop-entry DESTINATION .)
install(FILES packaging/sortena.desktop.in DESTINATION .)
# The folder's desktop entry, with the program's absolute path. The packaged
# archive gets none: where it is unpacked is known only to
# install-desktop-entry, which writes the entry then.
install(CODE [[
  if(NOT CMAKE_INSTALL_PREFIX MATCHES "/_CPack_Packages/")
    set(folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
    file(READ "${folder}/sortena.desktop.in" entry)
    # Quoted as a desktop entry wants: \ " ` $ escaped, and the backslashes
    # doubled once more for the unescaping of string values.
    string(REPLACE "\\" "\\\\\\\\" program "${CMAKE_INSTALL_PREFIX}/sortena")
    string(REGEX REPLACE "([\"`$])" "\\\\\\\\\\1" program "${program}")
    string(REPLACE "@EXEC@" "\"${program}\"" entry "${entry}")
    string(REPLACE "@PATH@" "${CMAKE_INSTALL_PREFIX}" entry "${entry}")
    string(REPLACE "@ICON@" "${CMAKE_INSTALL_PREFIX}/sortena.png" entry "${entry}")
    file(WRITE "${folder}/sortena.desktop" "${entry}")
    message(STATUS "Installing: ${folder}/sortena.desktop")
  endif()
]])
