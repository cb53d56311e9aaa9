# fyl_version_resource(TARGET DESCRIPTION): gives a Windows image the version
# resource that Explorer's properties and installers read: file and product
# version from the project's, company, product, description and original
# file name. Compiled by the toolchain's resource compiler (llvm-rc for the
# Microsoft C++ ABI build, windres for MinGW).
function(fyl_version_resource target description)
  if(NOT WIN32)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(FYL_RC_TYPE 0x1)    # VFT_APP
    set(suffix ${CMAKE_EXECUTABLE_SUFFIX})
  else()
    set(FYL_RC_TYPE 0x2)    # VFT_DLL
    set(suffix ${CMAKE_SHARED_LIBRARY_SUFFIX})
  endif()
  get_target_property(FYL_RC_INTERNAL ${target} OUTPUT_NAME)
  if(NOT FYL_RC_INTERNAL)
    set(FYL_RC_INTERNAL ${target})
  endif()
  set(FYL_RC_FILE ${CMAKE_SHARED_LIBRARY_PREFIX}${FYL_RC_INTERNAL}${suffix})
  if(type STREQUAL "EXECUTABLE")
    set(FYL_RC_FILE ${FYL_RC_INTERNAL}${suffix})
  endif()
  set(FYL_RC_DESCRIPTION "${description}")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
