# 32-bit Windows with mingw-w64, tested under Wine:
#   cmake -S . -B build/windows \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-w64-mingw32.cmake
# The libraries come from the prefix of scripts/build-windows-deps
# (LXAW_WINDOWS_PREFIX; default: the prefix that script made last).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

# The posix thread model: the win32 one has no std::thread.
set(LXAW_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_C_COMPILER ${LXAW_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LXAW_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${LXAW_MINGW_TRIPLET}-windres)

if(NOT LXAW_WINDOWS_PREFIX)
  if(DEFINED ENV{LXAW_WINDOWS_PREFIX})
    set(_lxaw_prefix "$ENV{LXAW_WINDOWS_PREFIX}")
  else()
    if(DEFINED ENV{LXAW_WINDOWS_DEPS_CACHE})
      set(_lxaw_cache "$ENV{LXAW_WINDOWS_DEPS_CACHE}")
    else()
      set(_lxaw_cache "$ENV{HOME}/.cache/lxappaware/windows-deps")
    endif()
    # build-windows-deps points "latest" at the prefix it made or reused last.
    file(REAL_PATH "${_lxaw_cache}/latest" _lxaw_prefix)
  endif()
  set(LXAW_WINDOWS_PREFIX "${_lxaw_prefix}" CACHE PATH
      "Cross-built Windows dependencies (scripts/build-windows-deps prints it)")
endif()
if(NOT EXISTS "${LXAW_WINDOWS_PREFIX}/lib/pkgconfig/sqlcipher.pc")
  message(FATAL_ERROR "No Windows dependency prefix at '${LXAW_WINDOWS_PREFIX}': "
                      "run scripts/build-windows-deps or set LXAW_WINDOWS_PREFIX")
endif()
# try_compile projects read this file again; they need the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES LXAW_WINDOWS_PREFIX)

# Only the cross prefix and the compiler's own tree: never /usr/include or
# the Linux libraries, which would build or link silently but wrongly.
set(CMAKE_FIND_ROOT_PATH "${LXAW_WINDOWS_PREFIX}" /usr/${LXAW_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_PREFIX_PATH "${LXAW_WINDOWS_PREFIX}")
# Without these pkg-config finds the Linux SQLCipher.
set(ENV{PKG_CONFIG_LIBDIR} "${LXAW_WINDOWS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# A static runtime: every module then imports only system DLLs, and none
# needs libstdc++-6.dll or libwinpthread-1.dll beside it.
set(_lxaw_static_link "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_lxaw_static_link}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_lxaw_static_link}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${_lxaw_static_link}")

# Test programs and test discovery run under Wine.
find_program(LXAW_WINE wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${LXAW_WINE}")
