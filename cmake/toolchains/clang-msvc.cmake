# Cross build for 64-bit Windows in the Microsoft C++ ABI, from Linux: Debian's
# clang-14 and lld-link-14, against the C runtime headers and import libraries
# of Wine (libwine-dev). No Microsoft SDK is involved: the DLLs import only
# ucrtbase.dll and kernel32.dll, and the little start-up code that a Visual
# C++ runtime would bring lives in platform/windows/.
#
#   cmake --preset msvc-abi

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(FYL_WINE_INCLUDE_DIR /usr/include/wine/wine CACHE PATH
    "Wine's headers (holds msvcrt/ and windows/)")
set(FYL_WINE_LIBRARY_DIR /usr/lib/x86_64-linux-gnu/wine/x86_64-windows CACHE PATH
    "Wine's x86_64 import libraries (libucrtbase.a, libkernel32.a)")

set(_fyl_target x86_64-pc-windows-msvc)
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET ${_fyl_target})
set(CMAKE_CXX_COMPILER_TARGET ${_fyl_target})
set(CMAKE_LINKER lld-link-14)
set(CMAKE_AR llvm-ar-14)
set(CMAKE_RANLIB llvm-ranlib-14)
# CMake's Clang-on-Windows support enables the resource compiler; nothing
# here has resources, but it must be found.
set(CMAKE_RC_COMPILER llvm-rc-14)

# Only Wine's C runtime headers, never the build machine's: -nostdlibinc
# drops /usr/include but keeps clang's own intrinsic headers, which Wine's
# headers expect to find behind theirs. Wine's winnt.h defines an inline
# function under the name of one of clang's builtins in this mode,
# _InterlockedCompareExchange128, which clang rejects; renaming Wine's
# function sidesteps it.
set(_fyl_flags
    "-nostdlibinc -isystem ${FYL_WINE_INCLUDE_DIR}/msvcrt -isystem ${FYL_WINE_INCLUDE_DIR}/windows"
    "-D_InterlockedCompareExchange128=wine_InterlockedCompareExchange128")
# Every image as the platform compiler's release builds are: CodeView debug
# information (the linker gathers it into a PDB beside each image), the stack
# cookie (/GS) and control-flow guard (/guard:cf). platform/windows/security.cc
# supplies what vcruntime would for the last two.
list(APPEND _fyl_flags "-g -gcodeview -fstack-protector-strong -Xclang -cfguard")
string(JOIN " " _fyl_flags ${_fyl_flags})
set(CMAKE_C_FLAGS_INIT "${_fyl_flags}")
# No C++ runtime at all: no exceptions, no RTTI, and function-local statics
# without the thread-safe guards (their helpers live in vcruntime, which
# these images do not link).
set(CMAKE_CXX_FLAGS_INIT "${_fyl_flags} -fno-exceptions -fno-rtti -fno-threadsafe-statics")

# Links call lld-link directly (see clang-msvc-rules.cmake); every image gets
# exactly the libraries named here and nothing by default.
set(CMAKE_USER_MAKE_RULES_OVERRIDE ${CMAKE_CURRENT_LIST_DIR}/clang-msvc-rules.cmake)
set(CMAKE_C_STANDARD_LIBRARIES
    "${FYL_WINE_LIBRARY_DIR}/libucrtbase.a ${FYL_WINE_LIBRARY_DIR}/libkernel32.a"
    CACHE STRING "Libraries every image links")
set(CMAKE_CXX_STANDARD_LIBRARIES "${CMAKE_C_STANDARD_LIBRARIES}"
    CACHE STRING "Libraries every image links")

# /debug writes NAME.pdb beside NAME.dll and names it in the image by its file
# name alone, not the build's path; the /opt options keep what /debug would
# otherwise turn off (dropping unused code, folding identical functions).
# /guard:cf lists the image's indirect-call targets and marks it for the
# loader.
set(_fyl_link "/debug /pdbaltpath:%_PDB% /opt:ref /opt:icf /guard:cf")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_fyl_link}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${_fyl_link}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_fyl_link}")

# The compiler checks cannot link a program before our entry points exist.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(CMAKE_FIND_ROOT_PATH ${FYL_WINE_LIBRARY_DIR})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest runs the programs under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../wine-run.sh)
