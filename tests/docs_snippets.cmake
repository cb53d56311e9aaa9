# The C++ snippets of the README and of docs/*.md, compiled as written: each
# `cpp test` block (markdown_blocks.cmake) becomes a source file of the build
# tree, the block as the body of a function given `OrvKit::OrvFylLib* lib`,
# its #include lines moved before it, and all of them one object library
# built with the project's warnings as errors. A block marked `posix` is
# compiled only where the build is not for Windows, one marked `windows` only
# where it is; one marked neither wherever there is a C++ standard library.
#
#   fyl_doc_snippets(TARGET)

include(${CMAKE_CURRENT_LIST_DIR}/markdown_blocks.cmake)

function(fyl_doc_snippets target)
  fyl_markdown_pages(${PROJECT_SOURCE_DIR} pages)
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/doc_snippets)
  file(REMOVE_RECURSE ${out_dir})
  set(sources "")
  foreach(page IN LISTS pages)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
      ${PROJECT_SOURCE_DIR}/${page})
    fyl_markdown_blocks(${PROJECT_SOURCE_DIR}/${page} block)
    foreach(i RANGE 1 ${block_COUNT})
      if(block_COUNT EQUAL 0 OR NOT block_${i}_INFO MATCHES "^cpp test( (posix|windows))?$")
        continue()
      endif()
      set(platform "${CMAKE_MATCH_2}")
      if(platform STREQUAL "posix" AND WIN32 OR platform STREQUAL "windows" AND NOT WIN32
         OR platform STREQUAL "" AND FYL_MSVC_ABI)
        continue()
      endif()
      set(includes "")
      set(body "")
      set(text "${block_${i}_TEXT}")
      fyl_next_line(text line)
      while(DEFINED line)
        if(line MATCHES "^#include ")
          string(APPEND includes "${line}\n")
        else()
          string(APPEND body "  ${line}\n")
        endif()
        fyl_next_line(text line)
      endwhile()
      set(fyl_include "#include \"fyl/fyl.h\"\n")
      if(includes MATCHES "#include \"fyl/fyl.h\"")
        set(fyl_include "")
      endif()
      string(MAKE_C_IDENTIFIER "${page}_${block_${i}_LINE}" name)
      set(source ${out_dir}/${name}.cc)
      file(WRITE ${source} "// ${page}, line ${block_${i}_LINE} (tests/docs_snippets.cmake).\n"
        "${includes}${fyl_include}\n"
        "int Snippet_${name}(OrvKit::OrvFylLib* lib) {\n  (void)lib;\n  {\n${body}  }\n"
        "  return 0;\n}\n")
      list(APPEND sources ${source})
    endforeach()
  endforeach()
  if(NOT sources)
    message(FATAL_ERROR "no C++ snippet of the documentation is compiled here")
  endif()
  add_library(${target} OBJECT ${sources})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/include)
  target_link_libraries(${target} PRIVATE fyl_warnings)
  target_compile_options(${target} PRIVATE -Werror)
endfunction()
