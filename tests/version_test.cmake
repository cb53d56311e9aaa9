# The version macros of fyl/fyl.h, and the changelog's entry for the version,
# against the project's version (project() in the top-level CMakeLists):
#
#   cmake -DSOURCE_DIR=... -DVERSION=1.0.0 -P version_test.cmake

cmake_minimum_required(VERSION 3.25)

set(header ${SOURCE_DIR}/include/fyl/fyl.h)
file(STRINGS ${header} lines REGEX "^#define FYL_VERSION_(MAJOR|MINOR|PATCH) ")
string(REPLACE "." ";" parts ${VERSION})
set(problems "")
foreach(name MAJOR MINOR PATCH)
  list(POP_FRONT parts expected)
  set(found "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^#define FYL_VERSION_${name} +([^ ]+)$")
      list(APPEND found ${CMAKE_MATCH_1})
    endif()
  endforeach()
  if(NOT found STREQUAL expected)
    string(APPEND problems "\n  FYL_VERSION_${name} is '${found}', not ${expected}")
  endif()
endforeach()

file(STRINGS ${SOURCE_DIR}/CHANGELOG.md entry REGEX "^## \\[${VERSION}\\] - [0-9]+-[0-9]+-[0-9]+$")
if(NOT entry)
  string(APPEND problems "\n  CHANGELOG.md has no entry '## [${VERSION}] - DATE'")
endif()

if(problems)
  message(FATAL_ERROR "The project's version is ${VERSION}, but${problems}")
endif()
