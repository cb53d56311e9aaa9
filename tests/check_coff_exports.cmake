cmake_minimum_required(VERSION 3.25)

# Fails unless the Windows DLL LIBRARY exports exactly EXPECTED (a list of
# names, to which HEADER adds every dbf_ call declared with DBFAST_EXPORT in
# it) and imports from no DLL outside ALLOWED_IMPORTS (compared without case).
# TOOL is llvm-readobj or a MinGW objdump.
#
#   cmake -DTOOL=... -DLIBRARY=... [-DEXPECTED=a;b] [-DHEADER=dbfast.h]
#         -DALLOWED_IMPORTS=kernel32.dll;... -P check_coff_exports.cmake

set(expected ${EXPECTED})
if(HEADER)
  file(READ ${HEADER} header)
  string(REGEX MATCHALL "DBFAST_EXPORT[^(;]*[ *]dbf_[A-Za-z0-9_]+\\(" declarations
         "${header}")
  foreach(declaration IN LISTS declarations)
    string(REGEX MATCH "dbf_[A-Za-z0-9_]+" name "${declaration}")
    list(APPEND expected ${name})
  endforeach()
endif()

function(run_tool out)
  execute_process(COMMAND ${TOOL} ${ARGN} ${LIBRARY}
    OUTPUT_VARIABLE listing RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${TOOL} failed on ${LIBRARY}")
  endif()
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" listing "${listing}")
  set(${out} "${listing}" PARENT_SCOPE)
endfunction()

set(exports "")
set(imports "")
if(TOOL MATCHES "objdump")
  run_tool(lines -p)
  set(inExportNames FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
      set(inExportNames TRUE)
    elseif(inExportNames AND line MATCHES "^\t\\[ *[0-9]+\\] (.+)$")
      list(APPEND exports "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^\tDLL Name: (.+)$")
      list(APPEND imports "${CMAKE_MATCH_1}")
    else()
      set(inExportNames FALSE)
    endif()
  endforeach()
else()
  run_tool(lines --coff-exports)
  foreach(line IN LISTS lines)
    # Ordinal-only slots have an empty name.
    if(line MATCHES "^  Name: (.+)$")
      list(APPEND exports "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  run_tool(lines --coff-imports)
  foreach(line IN LISTS lines)
    if(line MATCHES "^  Name: (.+)$")
      list(APPEND imports "${CMAKE_MATCH_1}")
    endif()
  endforeach()
endif()

list(SORT exports)
list(SORT expected)
if(NOT exports STREQUAL expected)
  message(FATAL_ERROR "${LIBRARY}\nexported: ${exports}\nexpected: ${expected}")
endif()

string(TOLOWER "${ALLOWED_IMPORTS}" allowed)
set(stray "")
foreach(dll IN LISTS imports)
  string(TOLOWER "${dll}" lower)
  if(NOT lower IN_LIST allowed)
    list(APPEND stray "${dll}")
  endif()
endforeach()
if(stray)
  message(FATAL_ERROR "${LIBRARY} imports from ${stray}; allowed: ${ALLOWED_IMPORTS}")
endif()
message(STATUS "${LIBRARY}: exports ${exports}; imports from ${imports}")
