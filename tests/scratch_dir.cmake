# Scratch directories for the tests written as CMake scripts, as
# scratch_dir.h makes them for the programs: each one new, made by an
# exclusive create under a random name (mktemp -d) under $TMPDIR or /tmp.
#
#   include(scratch_dir.cmake)
#   fyl_make_scratch_dir(docs scratch)   # ${scratch} is /tmp/fyl-docs-XXXXXX
#   ...
#   file(REMOVE_RECURSE ${scratch})

function(fyl_make_scratch_dir prefix out)
  set(parent /tmp)
  if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
    set(parent "$ENV{TMPDIR}")
  endif()
  execute_process(COMMAND mktemp -d "${parent}/fyl-${prefix}-XXXXXX"
    OUTPUT_VARIABLE dir RESULT_VARIABLE result OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0 OR NOT IS_DIRECTORY "${dir}")
    message(FATAL_ERROR "no scratch directory could be made under ${parent}")
  endif()
  set(${out} "${dir}" PARENT_SCOPE)
endfunction()

# fyl_copy_tree(SOURCE DESTINATION): the source tree as a checkout holds it,
# without its build trees and version control.
function(fyl_copy_tree source destination)
  file(MAKE_DIRECTORY "${destination}")
  file(GLOB entries RELATIVE "${source}" "${source}/*" "${source}/.*")
  foreach(entry IN LISTS entries)
    if(NOT entry MATCHES "^(build|\\.git)$")
      file(COPY "${source}/${entry}" DESTINATION "${destination}")
    endif()
  endforeach()
endfunction()
