# fyl vendored into a host's build, each way the README shows: a host project
# (tests/fixtures/vendor/WAY/CMakeLists.txt, with examples/host/host.cc)
# beside a scratch copy of the source tree, added by add_subdirectory or
# fetched by FetchContent from a source archive of it, with no network. The
# host's build must build the two libraries and fyl::fyl and nothing else of
# fyl's (no tool, tests, benchmarks or examples), its program must answer as
# the host example does, and its install must install only its own program;
# with FYL_INSTALL on, the runtime component adds the two libraries.
#
#   cmake -DWAY=add_subdirectory|fetch_content -DSOURCE_DIR=... -DGENERATOR=...
#         -DCC=... -DCXX=... -P vendor_test.cmake

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/compare_output.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/scratch_dir.cmake)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}\n${output}")
  endif()
endfunction()

# Every file under DIR, relative to it.
function(files_under dir out)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${dir} ${dir}/*)
  list(SORT files)
  set(${out} ${files} PARENT_SCOPE)
endfunction()

fyl_make_scratch_dir(vendor-${WAY} scratch)
set(host ${scratch}/plant_viewer)
file(COPY ${SOURCE_DIR}/tests/fixtures/vendor/${WAY}/CMakeLists.txt
          ${SOURCE_DIR}/examples/host/host.cc DESTINATION ${host})
if(WAY STREQUAL "add_subdirectory")
  fyl_copy_tree(${SOURCE_DIR} ${host}/third_party/fyl)
else()
  fyl_copy_tree(${SOURCE_DIR} ${scratch}/fyl-1.0.0)
  file(MAKE_DIRECTORY ${host}/third_party)
  run(${CMAKE_COMMAND} -E chdir ${scratch}
      ${CMAKE_COMMAND} -E tar czf ${host}/third_party/fyl-1.0.0.tar.gz fyl-1.0.0)
endif()

set(build ${scratch}/build)
run(${CMAKE_COMMAND} -S ${host} -B ${build} -G ${GENERATOR} -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_C_COMPILER=${CC} -DCMAKE_CXX_COMPILER=${CXX})
run(${CMAKE_COMMAND} --build ${build} --parallel 3)

files_under(${build} built)
foreach(file IN LISTS built)
  get_filename_component(name ${file} NAME)
  if(name MATCHES "^(fyl|fyl_host|.*_test|.*_bench|libfyl_observed\\.a|libfyl_tools\\.a)$")
    message(FATAL_ERROR "the host's build built ${file}, which fyl builds only for itself")
  endif()
endforeach()

find_program(program plant_viewer PATHS ${build} NO_DEFAULT_PATH NO_CACHE)
if(NOT program)
  message(FATAL_ERROR "the host's program was not built")
endif()
fyl_compare_output(${program} plant.fyl ${SOURCE_DIR}/tests/fixtures/tool/host.out
                   ${SOURCE_DIR}/examples 1)

run(${CMAKE_COMMAND} --install ${build} --prefix ${scratch}/installed)
files_under(${scratch}/installed installed)
if(NOT installed STREQUAL "bin/plant_viewer")
  message(FATAL_ERROR "the host's install holds ${installed}, not its program alone")
endif()

# A host that ships fyl's libraries beside its program turns FYL_INSTALL on
# and installs the runtime component: the libraries by their sonames and the
# licence, and no header, package or tool.
run(${CMAKE_COMMAND} -DFYL_INSTALL=ON ${build})
run(${CMAKE_COMMAND} --build ${build} --parallel 3)
run(${CMAKE_COMMAND} --install ${build} --prefix ${scratch}/runtime --component runtime)
files_under(${scratch}/runtime runtime)
set(expected lib/libdbfast.so.1 lib/libdbfast.so.1.0.0 lib/libfyl.so.1 lib/libfyl.so.1.0.0
    share/doc/fyl/LICENSE)
if(NOT runtime STREQUAL expected)
  message(FATAL_ERROR "the runtime component holds ${runtime}, not ${expected}")
endif()

file(REMOVE_RECURSE ${scratch})
