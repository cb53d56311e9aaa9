# Cross build for 64-bit Windows with Debian's MinGW-w64 g++ (the POSIX
# threads flavour, g++-mingw-w64-x86-64-posix): the libraries, the fyl tool
# and the whole test suite, run under Wine.
#
#   cmake --preset mingw

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(_fyl_prefix x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_fyl_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_fyl_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${_fyl_prefix}-windres)
set(CMAKE_AR ${_fyl_prefix}-gcc-ar-posix)
set(CMAKE_RANLIB ${_fyl_prefix}-gcc-ranlib-posix)

# MinGW's runtime goes into each image, so that a host needs no
# libgcc_s_seh-1.dll, libstdc++-6.dll or libwinpthread-1.dll beside ours:
# -static also takes winpthread from its archive. Only Windows' own DLLs
# remain imports.
set(_fyl_static "-static-libgcc -static-libstdc++ -static")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_fyl_static}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_fyl_static}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${_fyl_static}")

set(CMAKE_FIND_ROOT_PATH /usr/${_fyl_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest runs the programs under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../wine-run.sh)
