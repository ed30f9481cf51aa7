# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the posix
# thread model, which std::thread needs). The libraries built for it
# (libsodium, zlib and Qt, scripts/windows-deps) lie under the folders
# listed in SORTENA_WINDOWS_PREFIX.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(SORTENA_MINGW x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${SORTENA_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SORTENA_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${SORTENA_MINGW}-windres)
set(CMAKE_AR ${SORTENA_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${SORTENA_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")

# Passed on to try_compile projects, which read this file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SORTENA_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${SORTENA_MINGW})
if(SORTENA_WINDOWS_PREFIX)
    list(APPEND CMAKE_FIND_ROOT_PATH ${SORTENA_WINDOWS_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The compiler's own run-time libraries (libgcc, libstdc++, winpthread) are
# linked in, so the programs need no DLL beside them but the system's.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
