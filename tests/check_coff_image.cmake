cmake_minimum_required(VERSION 3.25)

# Fails unless the Windows image IMAGE carries what Windows tools read from a
# release build, as llvm-readobj (TOOL) shows it:
#
#   - one version resource whose fixed part and strings give VERSION as file
#     and product version, FILE_NAME as original file name, a company,
#     product and description;
#   - with PDB: a CodeView debug record naming PDB by its file name alone
#     (not the build's path), and that file beside the image;
#   - with LOAD_CONFIG: a load configuration with a security cookie and
#     control-flow guard (instrumented, with its function table), and the
#     image marked for the guard.
#
#   cmake -DTOOL=llvm-readobj -DIMAGE=fyl.dll -DFILE_NAME=fyl.dll -DVERSION=1.0.0
#         [-DPDB=fyl.pdb] [-DLOAD_CONFIG=ON] -P check_coff_image.cmake

set(problems "")

# run(OUT OPTION...): the tool's listing, a list of lines.
function(run out)
  execute_process(COMMAND ${TOOL} ${ARGN} ${IMAGE}
    OUTPUT_VARIABLE listing RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${TOOL} ${ARGN} failed on ${IMAGE}")
  endif()
  string(REPLACE ";" "," listing "${listing}")
  string(REPLACE "[" "(" listing "${listing}")
  string(REPLACE "]" ")" listing "${listing}")
  string(REPLACE "\n" ";" listing "${listing}")
  set(${out} "${listing}" PARENT_SCOPE)
endfunction()

# utf16(OUT TEXT): TEXT as the hex digits of its UTF-16LE code units (ASCII).
function(utf16 out text)
  string(HEX "${text}" hex)
  string(REGEX REPLACE "(..)" "\\100" hex "${hex}")
  set(${out} "${hex}" PARENT_SCOPE)
endfunction()

# le32(OUT VALUE): the hex digits of VALUE as a little-endian 32-bit word.
function(le32 out value)
  math(EXPR value "${value}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${value}" 2 -1 value)
  string(LENGTH "${value}" length)
  math(EXPR pad "8 - ${length}")
  string(REPEAT "0" ${pad} zeros)
  set(value "${zeros}${value}")
  string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# The version resource: its type in the resource tree, and its bytes.
run(lines --coff-resources)
set(types "")
set(data "")
foreach(line IN LISTS lines)
  if(line MATCHES "^ *Type: ([^ ]+) \\(ID ([0-9]+)\\)")
    list(APPEND types ${CMAKE_MATCH_2})
  elseif(line MATCHES "^ *[0-9A-F]+: ([0-9A-F ]+)\\|")
    string(REPLACE " " "" words "${CMAKE_MATCH_1}")
    string(APPEND data "${words}")
  endif()
endforeach()
string(TOLOWER "${data}" data)
list(FILTER types INCLUDE REGEX "^16$")
list(LENGTH types version_resources)
if(NOT version_resources EQUAL 1)
  list(APPEND problems "${version_resources} version resources (type 16), not 1")
else()
  # VS_FIXEDFILEINFO: its signature and structure version, then the file
  # version and the product version, each as two words (major.minor,
  # patch.0).
  string(REPLACE "." ";" parts "${VERSION}")
  list(GET parts 0 major)
  list(GET parts 1 minor)
  list(GET parts 2 patch)
  le32(high "(${major} << 16) | ${minor}")
  le32(low "${patch} << 16")
  set(fixed "bd04effe00000100${high}${low}${high}${low}")
  if(NOT data MATCHES "${fixed}")
    list(APPEND problems "the fixed file and product version are not ${VERSION}")
  endif()
  # Each string: its key, padded to 32 bits, then its value, both ending in
  # a null code unit.
  foreach(pair "CompanyName=[^\\\\]" "FileDescription=[^\\\\]" "ProductName=fyl"
               "FileVersion=${VERSION}" "ProductVersion=${VERSION}"
               "OriginalFilename=${FILE_NAME}")
    string(REGEX MATCH "^([^=]+)=(.*)$" _ "${pair}")
    set(key ${CMAKE_MATCH_1})
    set(value ${CMAKE_MATCH_2})
    utf16(key_hex "${key}")
    if(value STREQUAL "[^\\\\]")
      # Any text that is not empty.
      set(pattern "${key_hex}0000(0000)?[1-9a-f].00")
      set(wanted "a value")
    else()
      utf16(value_hex "${value}")
      set(pattern "${key_hex}0000(0000)?${value_hex}0000")
      set(wanted "'${value}'")
    endif()
    if(NOT data MATCHES "${pattern}")
      list(APPEND problems "the version resource has no ${key} of ${wanted}")
    endif()
  endforeach()
endif()

if(PDB)
  run(lines --coff-debug-directory)
  set(codeview "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^ *Type: CodeView ")
      set(codeview found)
    elseif(codeview STREQUAL "found" AND line MATCHES "^ *PDBFileName: (.*)$")
      set(codeview "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  get_filename_component(dir ${IMAGE} DIRECTORY)
  if(codeview STREQUAL "")
    list(APPEND problems "no CodeView debug record")
  elseif(NOT codeview STREQUAL PDB)
    list(APPEND problems "the CodeView record names '${codeview}', not '${PDB}'")
  elseif(NOT EXISTS ${dir}/${PDB})
    list(APPEND problems "no ${PDB} beside the image")
  endif()
endif()

if(LOAD_CONFIG)
  run(lines --coff-load-config --file-headers)
  set(fields "")
  set(guard_marked FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "^  (SecurityCookie|GuardCFCheckFunction|GuardCFCheckDispatch|GuardCFFunctionTable|GuardCFFunctionCount|GuardFlags): (.+)$")
      set(field_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
      list(APPEND fields ${CMAKE_MATCH_1})
    elseif(line MATCHES "IMAGE_DLL_CHARACTERISTICS_GUARD_CF")
      set(guard_marked TRUE)
    endif()
  endforeach()
  foreach(field SecurityCookie GuardCFCheckFunction GuardCFCheckDispatch
                GuardCFFunctionTable GuardCFFunctionCount)
    if(NOT field IN_LIST fields)
      list(APPEND problems "the load configuration has no ${field}")
    else()
      math(EXPR value "${field_${field}}")
    endif()
    if(field IN_LIST fields AND value EQUAL 0)
      list(APPEND problems "the load configuration's ${field} is 0")
    endif()
  endforeach()
  # IMAGE_GUARD_CF_INSTRUMENTED and IMAGE_GUARD_CF_FUNCTION_TABLE_PRESENT.
  if(NOT "GuardFlags" IN_LIST fields)
    list(APPEND problems "the load configuration has no GuardFlags")
  else()
    math(EXPR flags "${field_GuardFlags} & 0x500")
    if(NOT flags EQUAL 1280)
      list(APPEND problems "GuardFlags ${field_GuardFlags} lack instrumented (0x100) or the function table (0x400)")
    endif()
  endif()
  if(NOT guard_marked)
    list(APPEND problems "the image is not marked IMAGE_DLL_CHARACTERISTICS_GUARD_CF")
  endif()
endif()

if(problems)
  list(JOIN problems "\n" problems)
  message(FATAL_ERROR "${IMAGE}:\n${problems}")
endif()
message(STATUS "${IMAGE}: version ${VERSION}, ${FILE_NAME} ${PDB}")
