# The README and docs/*.md as written (their blocks are marked as
# markdown_blocks.cmake tells):
#
#   MODE=marks  every block of commands or code says how the tests take it,
#               and each quoted block stands in its file
#   MODE=run    the commands of the page PAGE: its `sh test` blocks, each a
#               script of its own, and the commands of its `console test`
#               transcripts, which must print what the page shows; in a
#               scratch copy of the tree, from its top, with the build under
#               test as its build/default, `fyl` on the PATH and a home
#               directory of their own, in the order of the page
#
#   cmake -DMODE=marks -DSOURCE_DIR=... -P docs_test.cmake
#   cmake -DMODE=run -DPAGE=docs/host.md -DSOURCE_DIR=... -DBUILD_DIR=...
#         -DTOOL=.../fyl -P docs_test.cmake

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/markdown_blocks.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/scratch_dir.cmake)

# The line, trimmed, and for cmake and sh without a trailing "# comment".
function(comparable_line language line out)
  if(language MATCHES "^(cmake|sh)$")
    string(REGEX REPLACE "  +#.*$" "" line "${line}")
  endif()
  string(STRIP "${line}" line)
  set(${out} "${line}" PARENT_SCOPE)
endfunction()

# Whether every non-blank line of TEXT stands in FILE, in the same order.
function(check_quoted where language text file out)
  set(${out} "" PARENT_SCOPE)
  if(NOT EXISTS "${SOURCE_DIR}/${file}")
    set(${out} "${where}: quoted from ${file}, which does not exist\n" PARENT_SCOPE)
    return()
  endif()
  file(READ "${SOURCE_DIR}/${file}" source)
  fyl_next_line(text line)
  while(DEFINED line)
    comparable_line(${language} "${line}" wanted)
    if(NOT wanted STREQUAL "")
      set(found FALSE)
      fyl_next_line(source candidate)
      while(DEFINED candidate)
        comparable_line(${language} "${candidate}" candidate)
        if(candidate STREQUAL wanted)
          set(found TRUE)
          break()
        endif()
        fyl_next_line(source candidate)
      endwhile()
      if(NOT found)
        set(${out} "${where}: '${wanted}' is not in ${file} (or not in this order)\n"
            PARENT_SCOPE)
        return()
      endif()
    endif()
    fyl_next_line(text line)
  endwhile()
endfunction()

if(MODE STREQUAL "marks")
  fyl_markdown_pages(${SOURCE_DIR} pages)
  set(problems "")
  foreach(page IN LISTS pages)
    fyl_markdown_blocks(${SOURCE_DIR}/${page} block)
    foreach(i RANGE 1 ${block_COUNT})
      if(block_COUNT EQUAL 0)
        break()
      endif()
      set(info "${block_${i}_INFO}")
      set(where "${page}:${block_${i}_LINE}")
      if(NOT info MATCHES "^(sh|console|cpp|cmake)( |$)")
        continue()
      endif()
      if(info MATCHES "^(sh|console) test$" OR info MATCHES "^cpp test( posix| windows)?$")
        continue()
      elseif(info MATCHES "^([a-z]+) quoted ([^ ]+)$")
        check_quoted(${where} ${CMAKE_MATCH_1} "${block_${i}_TEXT}" ${CMAKE_MATCH_2} problem)
        string(APPEND problems "${problem}")
      elseif(NOT info MATCHES "^[a-z]+ untested: [^ ].*[^ ]$")
        string(APPEND problems "${where}: '```${info}' says neither 'test', 'quoted FILE' "
          "nor 'untested: REASON'\n")
      endif()
    endforeach()
  endforeach()
  if(problems)
    message(FATAL_ERROR "Blocks that the tests do not take as they stand:\n${problems}")
  endif()
  return()
endif()

if(NOT MODE STREQUAL "run")
  message(FATAL_ERROR "MODE is marks or run")
endif()

fyl_make_scratch_dir(docs scratch)
set(tree ${scratch}/fyl)
fyl_copy_tree(${SOURCE_DIR} ${tree})
file(MAKE_DIRECTORY ${tree}/build ${scratch}/home ${scratch}/bin ${scratch}/scripts)
file(CREATE_LINK ${BUILD_DIR} ${tree}/build/default SYMBOLIC)
file(CREATE_LINK ${TOOL} ${scratch}/bin/fyl SYMBOLIC)
set(environment HOME=${scratch}/home "PATH=${scratch}/bin:$ENV{PATH}")

fyl_markdown_blocks(${SOURCE_DIR}/${PAGE} block)
set(problems "")
set(ran 0)
foreach(i RANGE 1 ${block_COUNT})
  if(block_COUNT EQUAL 0)
    break()
  endif()
  set(where "${PAGE}:${block_${i}_LINE}")
  set(text "${block_${i}_TEXT}")
  if(block_${i}_INFO STREQUAL "sh test")
    set(script ${scratch}/scripts/block-${i}.sh)
    file(WRITE ${script} "${text}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment}
        bash -euo pipefail ${script}
      WORKING_DIRECTORY ${tree} TIMEOUT 240
      RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    math(EXPR ran "${ran} + 1")
    if(NOT result EQUAL 0)
      string(APPEND problems "${where}: the block ended with '${result}':\n${text}${output}\n")
    endif()
  elseif(block_${i}_INFO STREQUAL "console test")
    # "$ command", then what it prints, up to the next "$ " line.
    set(commands "")
    fyl_next_line(text line)
    while(DEFINED line)
      if(line MATCHES "^\\$ (.*)$")
        list(LENGTH commands n)
        set(command_${n} "${CMAKE_MATCH_1}")
        set(expected_${n} "")
        list(APPEND commands ${n})
      elseif(commands STREQUAL "")
        string(APPEND problems "${where}: the transcript starts with no '$ ' line\n")
        break()
      else()
        string(APPEND expected_${n} "${line}\n")
      endif()
      fyl_next_line(text line)
    endwhile()
    foreach(n IN LISTS commands)
      set(script ${scratch}/scripts/block-${i}-${n}.sh)
      file(WRITE ${script} "${command_${n}}\n")
      execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment} bash ${script}
        WORKING_DIRECTORY ${tree} TIMEOUT 240
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
      math(EXPR ran "${ran} + 1")
      if(NOT output STREQUAL expected_${n})
        string(APPEND problems "${where}: '${command_${n}}' printed\n${output}"
          "not, as the page shows,\n${expected_${n}}\n")
      endif()
    endforeach()
  endif()
endforeach()

if(ran EQUAL 0)
  string(APPEND problems "${PAGE} has no block to run\n")
endif()
if(problems)
  message(FATAL_ERROR "${problems}(the scratch copy stays in ${scratch})")
endif()
file(REMOVE_RECURSE ${scratch})
