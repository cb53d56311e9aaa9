# The Linux release packages, made by CPack from the install rules
# (scripts/release.sh runs it):
#
#   fyl-VERSION-linux-x86_64.tar.gz   the install tree, relocatable
#   fyl_VERSION_amd64.deb             the same under /usr, for apt-get install
#
# Each holds the runtime and development components in one package: a host
# programmer who takes fyl builds against it, and its runtime part alone is
# three files. The .deb's dependencies come from dpkg-shlibdeps (the C and
# C++ runtimes the libraries and the tool link), so that apt-get brings them.
#
# Included from the top-level CMakeLists after the install rules, in a
# top-level build only.

set(CPACK_PACKAGE_NAME fyl)
set(CPACK_PACKAGE_VENDOR "The fyl authors")
set(CPACK_PACKAGE_CONTACT "The fyl authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Definitions of dotted names, loaded from plain-text definition files")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME fyl-${PROJECT_VERSION}-linux-x86_64)
if(EXISTS ${PROJECT_SOURCE_DIR}/LICENSE)
  set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
endif()

set(CPACK_COMPONENTS_ALL runtime development)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_ARCHIVE_FILE_NAME ${CPACK_PACKAGE_FILE_NAME})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_NAME fyl)
set(CPACK_DEBIAN_FILE_NAME fyl_${PROJECT_VERSION}_amd64.deb)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "A library that loads definition files and answers lookups of dotted names,\n\
the fyl command-line tool, and what a host program builds against:\n\
the header fyl/fyl.h, the CMake package (find_package(fyl)) and fyl.pc.")

# The .deb installs under /usr; the archive is the install tree itself, with
# no prefix, to be unpacked anywhere.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/package_generators.cmake)

include(CPack)
