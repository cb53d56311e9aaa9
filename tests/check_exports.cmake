# Fails unless LIBRARY, an ELF shared library, defines exactly the dynamic
# symbols EXPECTED and names itself SONAME, the name a program linked with it
# records and the loader then looks for; and, given TOOL_ONLY, unless none of
# its symbols (local ones too) names one of those words: code that only the
# tools use, which the library must not carry.
#
#   cmake -DNM=... -DREADELF=... -DLIBRARY=... "-DEXPECTED=a;b"
#         -DSONAME=libx.so.1 ["-DTOOL_ONLY=c;d"] -P check_exports.cmake
execute_process(COMMAND ${NM} -D --defined-only --format=posix ${LIBRARY}
  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(found "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ]+) [TtDdBbRrVvWw] ")
    list(APPEND found "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(SORT found)
set(expected ${EXPECTED})
list(SORT expected)
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "exported: ${found}\nexpected: ${expected}")
endif()

execute_process(COMMAND ${READELF} -d ${LIBRARY}
  OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${READELF} failed on ${LIBRARY}")
endif()
if(NOT dynamic MATCHES "\\(SONAME\\)[^\n[]*\\[([^]\n]*)\\]")
  message(FATAL_ERROR "${LIBRARY} has no soname")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL SONAME)
  message(FATAL_ERROR "${LIBRARY} is named ${CMAKE_MATCH_1}, not ${SONAME}")
endif()
if(TOOL_ONLY)
  execute_process(COMMAND ${NM} -C --defined-only ${LIBRARY}
    OUTPUT_VARIABLE all RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
  endif()
  foreach(word IN LISTS TOOL_ONLY)
    string(REGEX MATCH "[^\n]*${word}[^\n]*" hit "${all}")
    if(hit)
      message(FATAL_ERROR "${LIBRARY} holds code only the tools use: ${hit}")
    endif()
  endforeach()
endif()
message(STATUS "exports of ${LIBRARY} (${SONAME}): ${found}")
