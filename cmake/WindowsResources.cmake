# The version resource and the manifest of a Windows program, and its icon
# where it has one:
#   otdr_windows_resources(<target> DESCRIPTION <text> MANIFEST <file>
#                          [ICON_ID <id> ICON_FILE <file>])
# The manifest is configured with @ONLY, so it may name the version.
enable_language(RC)

function(otdr_windows_resources target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DESCRIPTION;MANIFEST;ICON_ID;ICON_FILE" "")
  set(OTDR_RC_PROGRAM ${target})
  set(OTDR_RC_DESCRIPTION "${arg_DESCRIPTION}")
  set(OTDR_RC_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
  configure_file(${arg_MANIFEST} ${OTDR_RC_MANIFEST} @ONLY)
  set(depends ${OTDR_RC_MANIFEST})
  set(OTDR_RC_ICON "")
  if(arg_ICON_FILE)
    set(OTDR_RC_ICON "${arg_ICON_ID} ICON \"${arg_ICON_FILE}\"")
    list(APPEND depends ${arg_ICON_FILE})
  endif()
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/program.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${depends}")
  # An object library of its own, so no compiler warning flag reaches windres.
  add_library(${target}_resources OBJECT ${rc})
  target_link_libraries(${target} PRIVATE ${target}_resources)
endfunction()
