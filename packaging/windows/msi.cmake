# The Windows installer from the zip's programs, so that both hold the very
# same files:
#   cmake -DZIP=sortena-VERSION-win64.zip -DICON=sortena.ico -DVERSION=1.0.0.0
#         -DOUTPUT=sortena-VERSION-win64.msi -P packaging/windows/msi.cmake
# The zip's folder is unpacked beside the output, its files listed for wixl
# by wixl-heat, and the installer built by wixl for 64-bit Windows; its
# Japanese names are written into the tables after wixl, by msibuild.
cmake_minimum_required(VERSION 3.25)
foreach(var ZIP ICON VERSION OUTPUT)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "msi.cmake needs -D${var}=...")
    endif()
endforeach()
find_program(WIXL wixl REQUIRED)
find_program(WIXL_HEAT wixl-heat REQUIRED)
find_program(MSIBUILD msibuild REQUIRED)

get_filename_component(out_dir "${OUTPUT}" DIRECTORY)
get_filename_component(zip_name "${ZIP}" NAME_WLE)
set(work "${out_dir}/msi-${VERSION}")
file(REMOVE_RECURSE "${work}")
file(ARCHIVE_EXTRACT INPUT "${ZIP}" DESTINATION "${work}")
set(stage "${work}/${zip_name}")
if(NOT EXISTS "${stage}/sortena.exe")
    message(FATAL_ERROR "${ZIP} holds no ${zip_name}/sortena.exe")
endif()

# Every file of the folder, as components of the installation folder.
file(GLOB_RECURSE files RELATIVE "${work}" "${stage}/*")
list(SORT files)
list(JOIN files "\n" listing)
file(WRITE "${work}/files.txt" "${listing}\n")
execute_process(
    COMMAND ${WIXL_HEAT} --var var.SourceDir -p "${zip_name}/" --component-group ProgramFiles
            --directory-ref INSTALLDIR --win64
    WORKING_DIRECTORY "${work}" INPUT_FILE "${work}/files.txt"
    OUTPUT_FILE "${work}/files.wxs" COMMAND_ERROR_IS_FATAL ANY)

# wixl finds files by paths relative to its sources' folder: the sources,
# the icon and the files all lie in the work folder.
file(COPY_FILE "${CMAKE_CURRENT_LIST_DIR}/sortena.wxs" "${work}/sortena.wxs")
file(COPY_FILE "${ICON}" "${work}/sortena.ico")
execute_process(
    COMMAND ${WIXL} -a x64 -D Version=${VERSION} -D SourceDir=${zip_name} -D Icon=sortena.ico
            -D Win64=yes -o "${OUTPUT}" sortena.wxs files.wxs
    WORKING_DIRECTORY "${work}" COMMAND_ERROR_IS_FATAL ANY)

# The names a user reads, in Japanese: the product's (Apps & features, the
# installer's own messages) and the Start-menu shortcut's. Windows Installer
# keeps the tables' text in the database's code page, which wixl leaves
# unset (neutral: ASCII alone) and into which it writes no other character;
# msibuild sets it to Japanese Windows' own (932, the idt files'
# _ForceCodepage line) and then writes the names, which libmsi stores in it.
# The summary information says 932 too (sortena.wxs) and keeps ASCII text;
# its languages, which wixl gives as 1033 whatever the product's, say
# Japanese (1041) as the product's do. The folders keep their ASCII names
# (Program Files\Sortena).
set(product_name "ソルテナ")
file(WRITE "${work}/codepage.idt" "\r\n\r\n932\t_ForceCodepage\r\n")
file(WRITE "${work}/_SummaryInformation.idt"
     "PropertyId\tValue\r\ni2\tl255\r\n_SummaryInformation\tPropertyId\r\n7\tx64;1041\r\n")
execute_process(
    COMMAND ${MSIBUILD} "${OUTPUT}" -i "${work}/codepage.idt" -i "${work}/_SummaryInformation.idt"
    COMMAND_ERROR_IS_FATAL ANY)
execute_process(
    COMMAND ${MSIBUILD} "${OUTPUT}"
            -q "UPDATE `Property` SET `Value` = '${product_name}' WHERE `Property` = 'ProductName'"
            -q "UPDATE `Shortcut` SET `Name` = 'SORTENA|${product_name}' WHERE `Shortcut` = 'SortenaShortcut'"
    COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE "${work}")
