# The installed package as a host's build uses it: installs the build into a
# scratch prefix and checks the libraries' names there (each installed as the
# file of its version, with its soname and the bare name linking to it), then
# builds examples/host against it as a project of its own (find_package(fyl))
# and, where pkg-config is found, once more with the flags of fyl.pc; each
# host must depend on libfyl by its soname and run on examples/plant.fyl.
# The package must give hosts no target of the store (fyl::dbfast), and the
# components runtime and development must split the install between them:
# the libraries by their sonames, the tool and the licence in runtime; the
# header, the packages and the libraries' link names in development.
#
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DSCRATCH=... -DGENERATOR=...
#         -DCXX=... -DCONFIG=... -DREADELF=... -P install_test.cmake

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/compare_output.cmake)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}\n${output}")
  endif()
endfunction()

# dynamic_entries(FILE TAG OUT): the names of FILE's dynamic entries of TAG
# (SONAME, NEEDED), as readelf prints them.
function(dynamic_entries file tag out)
  execute_process(COMMAND ${READELF} -d ${file} OUTPUT_VARIABLE dynamic
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${READELF} failed on ${file}")
  endif()
  string(REGEX MATCHALL "\\(${tag}\\)[^\n[]*\\[[^]\n]*\\]" entries "${dynamic}")
  list(TRANSFORM entries REPLACE ".*\\[(.*)\\]" "\\1")
  set(${out} ${entries} PARENT_SCOPE)
endfunction()

# Fails unless the program or library FILE needs NAME, by that name.
function(check_needs file name)
  dynamic_entries(${file} NEEDED needed)
  if(NOT name IN_LIST needed)
    message(FATAL_ERROR "${file} needs ${needed}, not ${name}")
  endif()
endfunction()

set(prefix ${SCRATCH}/prefix)
set(golden ${SOURCE_DIR}/tests/fixtures/tool/host.out)
file(REMOVE_RECURSE ${SCRATCH})

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --config ${CONFIG})
foreach(file include/fyl/fyl.h)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "the install lacks ${file}")
  endif()
endforeach()

# The package's version, as its version file tells find_package, and the
# directory it lies under.
file(GLOB_RECURSE version_file ${prefix}/*/fylConfigVersion.cmake)
if(NOT version_file)
  message(FATAL_ERROR "the install lacks fylConfigVersion.cmake")
endif()
file(STRINGS ${version_file} version REGEX "^set\\(PACKAGE_VERSION ")
string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" version "${version}")
string(REGEX MATCH "^[0-9]+" major "${version}")
get_filename_component(libdir ${version_file} DIRECTORY)
get_filename_component(libdir ${libdir}/../.. ABSOLUTE)

foreach(library fyl dbfast)
  set(file ${libdir}/lib${library}.so.${version})
  set(soname lib${library}.so.${major})
  if(NOT EXISTS ${file} OR IS_SYMLINK ${file})
    message(FATAL_ERROR "the install lacks the file lib${library}.so.${version}")
  endif()
  foreach(link ${soname} lib${library}.so)
    file(REAL_PATH ${libdir}/${link} linked)
    if(NOT IS_SYMLINK ${libdir}/${link} OR NOT linked STREQUAL file)
      message(FATAL_ERROR "the install's ${link} is not a link to ${file}")
    endif()
  endforeach()
  dynamic_entries(${file} SONAME names)
  if(NOT names STREQUAL soname)
    message(FATAL_ERROR "the installed ${file} is named '${names}', not ${soname}")
  endif()
endforeach()
check_needs(${libdir}/libfyl.so.${version} libdbfast.so.${major})

file(GLOB package_files ${libdir}/cmake/fyl/*.cmake)
foreach(file IN LISTS package_files)
  file(READ ${file} text)
  if(text MATCHES "fyl::dbfast")
    message(FATAL_ERROR "${file} gives hosts the store's target fyl::dbfast")
  endif()
endforeach()

# installed_files(PREFIX OUT): every file and link under PREFIX, relative.
function(installed_files prefix out)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${prefix} ${prefix}/*)
  list(SORT files)
  set(${out} ${files} PARENT_SCOPE)
endfunction()
installed_files(${prefix} all_files)
set(split_files "")
foreach(component runtime development)
  set(component_prefix ${SCRATCH}/${component})
  run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${component_prefix}
      --config ${CONFIG} --component ${component})
  installed_files(${component_prefix} files)
  foreach(file IN LISTS files)
    get_filename_component(name ${file} NAME)
    if(name MATCHES "\\.so\\.[0-9]" OR file MATCHES "^(bin|share/doc)/")
      set(expected runtime)
    else()
      set(expected development)
    endif()
    if(NOT component STREQUAL expected)
      message(FATAL_ERROR "${file} is installed in component ${component}, not ${expected}")
    endif()
  endforeach()
  list(APPEND split_files ${files})
endforeach()
list(SORT split_files)
if(NOT split_files STREQUAL all_files)
  message(FATAL_ERROR "the components install\n  ${split_files}\nnot the whole install\n  ${all_files}")
endif()

run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples/host -B ${SCRATCH}/host -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=${CONFIG})
run(${CMAKE_COMMAND} --build ${SCRATCH}/host --config ${CONFIG})
find_program(host fyl_host PATHS ${SCRATCH}/host ${SCRATCH}/host/${CONFIG} NO_DEFAULT_PATH)
if(NOT host)
  message(FATAL_ERROR "the host example was not built")
endif()
check_needs(${host} libfyl.so.${major})
fyl_compare_output(${host} plant.fyl ${golden} ${SOURCE_DIR}/examples 1)

find_program(PKG_CONFIG pkg-config)
if(PKG_CONFIG)
  file(GLOB_RECURSE pc_file ${prefix}/*/fyl.pc)
  get_filename_component(pc_dir "${pc_file}" DIRECTORY)
  set(ENV{PKG_CONFIG_PATH} ${pc_dir})
  execute_process(COMMAND ${PKG_CONFIG} --cflags --libs fyl
    OUTPUT_VARIABLE flags RESULT_VARIABLE result OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "pkg-config does not know the installed fyl")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(libdir "")
  foreach(flag IN LISTS flags)
    if(flag MATCHES "^-L(.+)")
      set(libdir ${CMAKE_MATCH_1})
    endif()
  endforeach()
  run(${CXX} -std=c++17 ${SOURCE_DIR}/examples/host/host.cc ${flags}
      -Wl,-rpath,${libdir} -o ${SCRATCH}/host_pc)
  check_needs(${SCRATCH}/host_pc libfyl.so.${major})
  fyl_compare_output(${SCRATCH}/host_pc plant.fyl ${golden} ${SOURCE_DIR}/examples 1)
endif()
