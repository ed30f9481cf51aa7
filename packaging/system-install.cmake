# The programs as a system package installs them (the Debian package builds
# with -DSORTENA_PACKAGE=ON), in the system's folders (GNUInstallDirs): both
# programs in bin/, their manual pages (English and Japanese), the desktop
# entry and the icon in the hicolor theme, and the AppStream metadata that
# software centres list. The settings are the user's own
# (~/.config/sortena/sortena.ini); the licence is the package's to install
# (debian/copyright).
include(GNUInstallDirs)

install(TARGETS sortena sortena-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES packaging/man/sortena.1 packaging/man/sortena-cli.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/man/ja/sortena.1 packaging/man/ja/sortena-cli.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1)

# The icon at the sizes that menus, docks and software centres show, drawn
# from its SVG, which scalable/ holds for every other size.
find_program(SORTENA_RSVG_CONVERT rsvg-convert REQUIRED)
set(icon_svg ${PROJECT_SOURCE_DIR}/packaging/icons/sortena.svg)
set(icon_pngs "")
foreach(size 16 24 32 48 64 128 256)
    set(png ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}/sortena.png)
    add_custom_command(
        OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}
        COMMAND ${SORTENA_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${icon_svg}
        DEPENDS ${icon_svg}
        COMMENT "Drawing the icon at ${size} pixels")
    list(APPEND icon_pngs ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(sortena_icons ALL DEPENDS ${icon_pngs})
install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The menu entry: the program from the path, the icon from the theme, named
# by the program's desktop ID.
file(READ ${PROJECT_SOURCE_DIR}/packaging/sortena.desktop.in entry)
string(REPLACE "Exec=@EXEC@" "Exec=sortena" entry "${entry}")
string(REPLACE "Path=@PATH@\n" "" entry "${entry}")
string(REPLACE "Icon=@ICON@" "Icon=sortena" entry "${entry}")
file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${SORTENA_APP_ID}.desktop CONTENT "${entry}")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${SORTENA_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

configure_file(packaging/sortena.metainfo.xml.in
               ${CMAKE_CURRENT_BINARY_DIR}/${SORTENA_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${SORTENA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
