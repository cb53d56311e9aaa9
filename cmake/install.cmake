# Installing fyl: the public header, libfyl with the store it runs on
# (libdbfast), the fyl tool, a CMake package and a pkg-config file, in two
# components:
#   runtime      the two shared libraries (libfyl.so.1 and libdbfast.so.1 by
#                their sonames, or fyl.dll and dbfast.dll), the fyl tool and
#                the licence: what a host program needs to run and to ship;
#   development  the header, the CMake package, fyl.pc and what a host's
#                build links against (libfyl.so, or the import library
#                fyl.lib, libfyl.dll.a).
#
#   cmake --install build/default --prefix /opt/fyl
#   cmake --install build/default --prefix /opt/fyl --component runtime
#
#   find_package(fyl 1 REQUIRED)                    # in a host's CMakeLists
#   target_link_libraries(host PRIVATE fyl::fyl)    # include dir and libfyl
#
#   c++ host.cc $(pkg-config --cflags --libs fyl)
#
# Included from the top-level CMakeLists once the library targets exist, when
# FYL_INSTALL is on.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(FYL_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/fyl)

# Installed, libfyl finds libdbfast beside itself.
if(NOT WIN32 AND NOT APPLE)
  set_target_properties(fyl dbfast PROPERTIES INSTALL_RPATH "$ORIGIN")
endif()

# On ELF platforms each library is installed as the file of its version, with
# links to it by its soname (libfyl.so.1), which the loader looks for, and by
# its bare name (libfyl.so), which the linker looks for and which belongs to
# development. libdbfast is installed for libfyl to run on, but is no target
# of the package: libfyl links it privately, and hosts never call the store
# (its header is not installed either, platform/dbfast/CMakeLists.txt).
install(TARGETS fyl EXPORT fylTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime
    NAMELINK_COMPONENT development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
install(TARGETS dbfast
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime
    NAMELINK_COMPONENT development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
install(FILES ${PROJECT_SOURCE_DIR}/include/fyl/fyl.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/fyl COMPONENT development)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR}
  COMPONENT runtime)

# The tool installs itself (tools/CMakeLists.txt), beside these rules.

# The CMake package: fyl::fyl, the shared library with its include directory.
install(EXPORT fylTargets NAMESPACE fyl:: DESTINATION ${FYL_INSTALL_CMAKEDIR}
  COMPONENT development)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/fylConfig.cmake @ONLY CONTENT [[
# The fyl package: the imported target fyl::fyl, libfyl with the directory of
# its header fyl/fyl.h.
include("${CMAKE_CURRENT_LIST_DIR}/fylTargets.cmake")
]])
write_basic_package_version_file(${PROJECT_BINARY_DIR}/fylConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/fylConfig.cmake
  ${PROJECT_BINARY_DIR}/fylConfigVersion.cmake
  DESTINATION ${FYL_INSTALL_CMAKEDIR} COMPONENT development)

# The pkg-config file names its prefix relative to its own place, so that the
# installed tree can be moved and `cmake --install --prefix` needs no rebuild.
file(RELATIVE_PATH _fyl_pc_to_prefix /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" _fyl_pc_to_prefix "${_fyl_pc_to_prefix}")
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/fyl.pc @ONLY CONTENT [[
prefix=${pcfiledir}/@_fyl_pc_to_prefix@
libdir=${prefix}/@CMAKE_INSTALL_LIBDIR@
includedir=${prefix}/@CMAKE_INSTALL_INCLUDEDIR@

Name: fyl
Description: Definitions of dotted names, loaded from plain-text definition files
Version: @PROJECT_VERSION@
Libs: -L${libdir} -lfyl
Cflags: -I${includedir}
]])
install(FILES ${PROJECT_BINARY_DIR}/fyl.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT development)
