# Installing fyl: the public header, libfyl with the store it runs on
# (libdbfast), the fyl tool, a CMake package and a pkg-config file.
#
#   cmake --install build/default --prefix /opt/fyl
#
#   find_package(fyl 1 REQUIRED)                    # in a host's CMakeLists
#   target_link_libraries(host PRIVATE fyl::fyl)    # include dir and libfyl
#
#   c++ host.cc $(pkg-config --cflags --libs fyl)
#
# Included from the top-level CMakeLists once the library targets exist.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(FYL_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/fyl)

# Installed, libfyl finds libdbfast beside itself.
if(NOT WIN32 AND NOT APPLE)
  set_target_properties(fyl dbfast PROPERTIES INSTALL_RPATH "$ORIGIN")
endif()

# libdbfast goes into the package as fyl::dbfast, the library libfyl needs at
# run time; its header does not (platform/dbfast/CMakeLists.txt). On ELF
# platforms each library is installed as the file of its version, with links
# to it by its soname (libfyl.so.1), which the loader looks for, and by its
# bare name (libfyl.so), which the linker looks for.
install(TARGETS fyl dbfast EXPORT fylTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/fyl/fyl.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/fyl)

# The tool installs itself (tools/CMakeLists.txt), beside these rules.

# The CMake package: fyl::fyl, the shared library with its include directory.
install(EXPORT fylTargets NAMESPACE fyl:: DESTINATION ${FYL_INSTALL_CMAKEDIR})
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
  DESTINATION ${FYL_INSTALL_CMAKEDIR})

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
install(FILES ${PROJECT_BINARY_DIR}/fyl.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
