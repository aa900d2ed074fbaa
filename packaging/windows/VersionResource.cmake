# A version resource in each Windows program (what Explorer's Properties
# and the sysop's tools show): the project's version and the program's
# description, from version.rc.in, compiled by windres.
enable_language(RC)

function(korvan_version_resource target description)
  set(KORVAN_RC_NAME ${target})
  set(KORVAN_RC_DESCRIPTION "${description}")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/version.rc.in ${rc}
                 @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
