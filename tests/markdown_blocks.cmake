# The fenced code blocks of a Markdown page, for the tests of the README and
# of docs/ as written (docs_test.cmake, docs_snippets.cmake).
#
#   fyl_markdown_blocks(FILE PREFIX)
#
# sets PREFIX_COUNT and, for each block I from 1, PREFIX_I_LINE (the line of
# its opening fence), PREFIX_I_INFO (the fence's info string: the language,
# then how the tests take the block) and PREFIX_I_TEXT (its lines, each
# ended by a newline, with the fence's indentation taken off).
#
# The info string of a block that the tests take:
#   sh test                  a reader's commands, run in a scratch copy of
#                            the tree, from its top
#   console test             a transcript: each "$ " line is run so, and
#                            must print the lines that follow it
#   cpp test [posix|windows] compiled, as the body of a function given
#                            `OrvKit::OrvFylLib* lib`; on that platform only
#   LANG quoted FILE         each line stands in FILE, in this order
#   LANG untested: REASON    a block of commands or code the tests cannot
#                            take, and why
# Every sh, console, cpp and cmake block must say one of them.

# fyl_next_line(TEXT_VAR LINE_VAR): takes the first line of the text in
# TEXT_VAR off it into LINE_VAR (without its newline); LINE_VAR is undefined
# when the text was empty.
macro(fyl_next_line text_var line_var)
  unset(${line_var})
  if(NOT "${${text_var}}" STREQUAL "")
    string(FIND "${${text_var}}" "\n" _fyl_end)
    if(_fyl_end EQUAL -1)
      set(${line_var} "${${text_var}}")
      set(${text_var} "")
    else()
      string(SUBSTRING "${${text_var}}" 0 ${_fyl_end} ${line_var})
      math(EXPR _fyl_end "${_fyl_end} + 1")
      string(SUBSTRING "${${text_var}}" ${_fyl_end} -1 ${text_var})
    endif()
  endif()
endmacro()

function(fyl_markdown_blocks file prefix)
  file(READ "${file}" rest)
  set(count 0)
  set(line_number 0)
  set(inside FALSE)
  fyl_next_line(rest line)
  while(DEFINED line)
    math(EXPR line_number "${line_number} + 1")
    if(NOT inside)
      if(line MATCHES "^( *)```(.*)$")
        set(inside TRUE)
        set(indent "${CMAKE_MATCH_1}")
        string(LENGTH "${indent}" width)
        string(STRIP "${CMAKE_MATCH_2}" info)
        math(EXPR count "${count} + 1")
        set(${prefix}_${count}_LINE ${line_number} PARENT_SCOPE)
        set(${prefix}_${count}_INFO "${info}" PARENT_SCOPE)
        set(text "")
      endif()
    elseif(line STREQUAL "${indent}```")
      set(inside FALSE)
      set(${prefix}_${count}_TEXT "${text}" PARENT_SCOPE)
    else()
      string(SUBSTRING "${line}" 0 ${width} start)
      if(start STREQUAL indent)
        string(SUBSTRING "${line}" ${width} -1 line)
      endif()
      string(APPEND text "${line}\n")
    endif()
    fyl_next_line(rest line)
  endwhile()
  if(inside)
    message(FATAL_ERROR "${file}:${${prefix}_${count}_LINE}: the block is never closed")
  endif()
  set(${prefix}_COUNT ${count} PARENT_SCOPE)
endfunction()

# fyl_markdown_pages(SOURCE_DIR OUT): the pages whose blocks are tested.
function(fyl_markdown_pages source_dir out)
  file(GLOB docs RELATIVE "${source_dir}" "${source_dir}/docs/*.md")
  list(SORT docs)
  set(${out} README.md ${docs} PARENT_SCOPE)
endfunction()
