cmake_minimum_required(VERSION 3.25)

# Renumbers the export table of the DLL at DLL from ordinal 1, as the
# platform's linker numbers it. Run on every DLL right after lld-link.
#
#   cmake -DDLL=fyl.dll -P number_exports_from_one.cmake
#
# lld-link-14 writes an export table whose ordinal base is 0 and whose slot 0
# holds nothing: tools list that slot as an extra export without a name at
# address 0, and a host that walks the table finds one entry more than the DLL
# has. No option turns this off. The fix-up drops the slot: base 1, one slot
# fewer, the address table starting one slot later and every name's index one
# lower, so each function keeps its ordinal. A table with a base other than 0
# is left alone. The DLL is patched in a copy that replaces it at the end;
# any failure removes the DLL, so that the next build links it again instead
# of taking it for done.
#
# CMake can read bytes but not write a zero byte, so the new fields go in
# through printf and dd.

set(work "${DLL}.renumbering")

function(fail message)
  file(REMOVE "${DLL}" "${work}")
  message(FATAL_ERROR "${DLL}: ${message}")
endfunction()

# Little-endian unsigned integer of `size` bytes at file offset `offset`.
# `offset` may be a sum, such as a header's offset plus a field's.
function(read_uint out offset size)
  math(EXPR offset "${offset}")
  file(READ "${work}" hex OFFSET ${offset} LIMIT ${size} HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR wanted "${size} * 2")
  if(NOT digits EQUAL wanted)
    fail("truncated at offset ${offset}")
  endif()
  set(value "")
  math(EXPR last "${size} - 1")
  foreach(i RANGE ${last})
    math(EXPR at "${i} * 2")
    string(SUBSTRING "${hex}" ${at} 2 byte)
    string(PREPEND value "${byte}")
  endforeach()
  math(EXPR value "0x${value}")
  set(${out} ${value} PARENT_SCOPE)
endfunction()

# Appends `value` as `size` little-endian bytes, in printf's octal escapes,
# to the variable `out`.
function(append_uint out value size)
  set(escapes "${${out}}")
  foreach(i RANGE 1 ${size})
    math(EXPR byte "${value} & 255")
    math(EXPR value "${value} >> 8")
    math(EXPR d2 "${byte} / 64")
    math(EXPR d1 "${byte} / 8 % 8")
    math(EXPR d0 "${byte} % 8")
    string(APPEND escapes "\\${d2}${d1}${d0}")
  endforeach()
  set(${out} "${escapes}" PARENT_SCOPE)
endfunction()

function(write_bytes offset escapes)
  execute_process(
    COMMAND printf "${escapes}"
    COMMAND dd "of=${work}" bs=1 seek=${offset} conv=notrunc status=none
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    fail("could not write at offset ${offset}")
  endif()
endfunction()

# File offset of the image address `rva`, through the section table.
function(file_offset out rva)
  foreach(section RANGE 1 ${sections})
    math(EXPR header "${section_table} + (${section} - 1) * 40")
    read_uint(size ${header}+8 4)
    read_uint(start ${header}+12 4)
    read_uint(raw ${header}+20 4)
    math(EXPR end "${start} + ${size}")
    if(rva GREATER_EQUAL start AND rva LESS end)
      math(EXPR offset "${rva} - ${start} + ${raw}")
      set(${out} ${offset} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  fail("address ${rva} lies in no section")
endfunction()

if(NOT DLL OR NOT EXISTS "${DLL}")
  message(FATAL_ERROR "usage: cmake -DDLL=library.dll -P number_exports_from_one.cmake")
endif()
file(COPY_FILE "${DLL}" "${work}")

read_uint(pe 60 4)
read_uint(signature ${pe} 4)
if(NOT signature EQUAL 17744) # "PE\0\0"
  fail("not a PE image")
endif()
read_uint(sections ${pe}+6 2)
read_uint(optional_size ${pe}+20 2)
math(EXPR optional "${pe} + 24")
read_uint(magic ${optional} 2)
if(NOT magic EQUAL 523) # PE32+
  fail("not a 64-bit image")
endif()
math(EXPR section_table "${optional} + ${optional_size}")
read_uint(directories ${optional}+108 4)
read_uint(export_rva ${optional}+112 4)
if(directories EQUAL 0 OR export_rva EQUAL 0)
  file(REMOVE "${work}")
  return()
endif()

file_offset(directory ${export_rva})
read_uint(base ${directory}+16 4)
read_uint(functions ${directory}+20 4)
read_uint(names ${directory}+24 4)
read_uint(address_table ${directory}+28 4)
read_uint(name_ordinals ${directory}+36 4)
if(NOT base EQUAL 0)
  file(REMOVE "${work}")
  return()
endif()

file_offset(address_table_offset ${address_table})
read_uint(slot0 ${address_table_offset} 4)
if(functions EQUAL 0 OR NOT slot0 EQUAL 0)
  fail("ordinal base 0 with slot 0 in use; nothing here knows how to renumber that")
endif()

set(directory_fields "")
append_uint(directory_fields 1 4)
math(EXPR functions "${functions} - 1")
append_uint(directory_fields ${functions} 4)
append_uint(directory_fields ${names} 4)
math(EXPR address_table "${address_table} + 4")
append_uint(directory_fields ${address_table} 4)

if(names GREATER 0)
  file_offset(name_ordinals_offset ${name_ordinals})
  set(indices "")
  math(EXPR last "${names} - 1")
  foreach(i RANGE ${last})
    read_uint(index ${name_ordinals_offset}+${i}*2 2)
    if(index EQUAL 0)
      fail("a name refers to the empty slot 0")
    endif()
    math(EXPR index "${index} - 1")
    append_uint(indices ${index} 2)
  endforeach()
  write_bytes(${name_ordinals_offset} "${indices}")
endif()
math(EXPR fields_offset "${directory} + 16")
write_bytes(${fields_offset} "${directory_fields}")

file(RENAME "${work}" "${DLL}")
