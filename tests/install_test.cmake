# The installed package as a host's build uses it: installs the build into a
# scratch prefix, builds examples/host against it as a project of its own
# (find_package(fyl)) and, where pkg-config is found, once more with the flags
# of fyl.pc; runs each on examples/plant.fyl.
#
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DSCRATCH=... -DGENERATOR=...
#         -DCXX=... -DCONFIG=... -P install_test.cmake

include(${CMAKE_CURRENT_LIST_DIR}/compare_output.cmake)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}\n${output}")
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

run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples/host -B ${SCRATCH}/host -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=${CONFIG})
run(${CMAKE_COMMAND} --build ${SCRATCH}/host --config ${CONFIG})
find_program(host fyl_host PATHS ${SCRATCH}/host ${SCRATCH}/host/${CONFIG} NO_DEFAULT_PATH)
if(NOT host)
  message(FATAL_ERROR "the host example was not built")
endif()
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
  fyl_compare_output(${SCRATCH}/host_pc plant.fyl ${golden} ${SOURCE_DIR}/examples 1)
endif()
