# Runs a program and compares what it prints with a golden file:
#
#   cmake -DPROGRAM=... "-DARGS=a;b" -DGOLDEN=file [-DWORKING_DIRECTORY=dir]
#         [-DSTATUS=0] [-DEMULATOR=...] -P compare_output.cmake
#
# EMULATOR runs a cross-built PROGRAM (CMAKE_CROSSCOMPILING_EMULATOR).
#
# Included, it defines fyl_compare_output() for other scripts.

function(fyl_compare_output program arguments golden directory status)
  if(NOT directory)
    set(directory .)
  endif()
  execute_process(COMMAND ${program} ${arguments}
    WORKING_DIRECTORY ${directory}
    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
  file(READ ${golden} expected)
  if(NOT result STREQUAL status)
    message(FATAL_ERROR "${program} exited with ${result}, not ${status}:\n${errors}")
  endif()
  if(NOT output STREQUAL expected)
    message(FATAL_ERROR "${program} printed\n${output}\nnot, as ${golden} says,\n${expected}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT DEFINED STATUS)
    set(STATUS 0)
  endif()
  fyl_compare_output("${EMULATOR};${PROGRAM}" "${ARGS}" "${GOLDEN}" "${WORKING_DIRECTORY}" "${STATUS}")
endif()
