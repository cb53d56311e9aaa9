# Link rules of the clang-msvc toolchain: lld-link itself rather than the
# compiler driver, so that the command line says every input. /nodefaultlib
# drops the runtime libraries the objects ask for (msvcrt.lib, oldnames.lib:
# Visual C++'s, which we do not have); the images get their entry points from
# platform/windows and their C runtime from ucrtbase.dll.
#
# lld-link-14 numbers a DLL's exports from 0 with nothing in slot 0; the
# second command renumbers them from 1 (see number_exports_from_one.cmake).
set(_fyl_number_exports
    "\"${CMAKE_COMMAND}\" -DDLL=<TARGET> -P \"${CMAKE_CURRENT_LIST_DIR}/../../platform/windows/number_exports_from_one.cmake\"")
foreach(lang C CXX)
  set(CMAKE_${lang}_CREATE_SHARED_LIBRARY
      "<CMAKE_LINKER> /nologo /dll /nodefaultlib /out:<TARGET> /implib:<TARGET_IMPLIB> <LINK_FLAGS> <OBJECTS> <LINK_LIBRARIES>"
      "${_fyl_number_exports}")
  set(CMAKE_${lang}_CREATE_SHARED_MODULE "${CMAKE_${lang}_CREATE_SHARED_LIBRARY}")
  set(CMAKE_${lang}_LINK_EXECUTABLE
      "<CMAKE_LINKER> /nologo /nodefaultlib /out:<TARGET> <LINK_FLAGS> <OBJECTS> <LINK_LIBRARIES>")
  set(CMAKE_${lang}_CREATE_CONSOLE_EXE "/subsystem:console")
  set(CMAKE_${lang}_CREATE_WIN32_EXE "/subsystem:windows")
  set(CMAKE_${lang}_LINKER_WRAPPER_FLAG "")
endforeach()
set(CMAKE_LINK_LIBRARY_FLAG "")
set(CMAKE_LIBRARY_PATH_FLAG "/libpath:")
