# Where `cmake --install` and the Debian package put Korvan: the programs in
# bin/, their manual pages, the sample BBS directory and callbook under
# share/doc/korvan/, and the systemd units of the callbook and the sessions.
include(GNUInstallDirs)

set(KORVAN_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/korvan)
set(KORVAN_SYSTEMD_DIR lib/systemd/system)

# Every program, in one rule.
install(TARGETS korvan korvan-wp korvan-callbook
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The adapters, with their manual pages and the sessions' socket unit below.
install(TARGETS korvan-mail korvan-pg korvan-session
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages and the changelog are installed compressed (gzip -n: no name
# or time stamp, so the same sources give the same package), as Debian
# requires; man reads them so on every system.
find_program(KORVAN_GZIP gzip REQUIRED)
add_custom_target(korvan_compressed_docs ALL)
function(korvan_compress source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${KORVAN_GZIP} -9 -n -c ${source} > ${output}
    DEPENDS ${source} VERBATIM)
  get_filename_component(name ${output} NAME)
  add_custom_target(korvan_compress_${name} DEPENDS ${output})
  add_dependencies(korvan_compressed_docs korvan_compress_${name})
endfunction()

# korvan_install_manual_page(NAME SECTION): man/NAME.SECTION, compressed.
function(korvan_install_manual_page name section)
  set(output ${PROJECT_BINARY_DIR}/man/${name}.${section}.gz)
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/man)
  korvan_compress(${PROJECT_SOURCE_DIR}/man/${name}.${section} ${output})
  install(FILES ${output} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()

korvan_install_manual_page(korvan 8)
korvan_install_manual_page(korvan-wp 1)
korvan_install_manual_page(korvan-callbook 8)
korvan_install_manual_page(korvan-mail 8)
korvan_install_manual_page(korvan-pg 8)
korvan_install_manual_page(korvan-session 8)

# /usr/share/doc/korvan: the README, the copyright file, the changelog and
# the sysop's guides the README links to (docs/).
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in
               ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
korvan_compress(${PROJECT_BINARY_DIR}/packaging/changelog
                ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/README.md
              ${CMAKE_CURRENT_LIST_DIR}/debian/copyright
              ${PROJECT_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${KORVAN_DOC_DIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs DESTINATION ${KORVAN_DOC_DIR})

# The sample BBS directory is installed as it is committed, CR LF line ends
# included; try-request.sh is left out, as it runs from the source tree.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/bbs
                  ${PROJECT_SOURCE_DIR}/examples/callbook
        DESTINATION ${KORVAN_DOC_DIR}/examples)

# The services: the resident callbook's, the white-pages import's, and the
# sessions' socket with the service it starts for each connection. A unit that names a program does so
# by its full path, known only when installing (`cmake --install --prefix`,
# or the package's /usr), so it is made then from its .in file.
set(korvan_configured_units)
if(TARGET korvan-callbook)
  list(APPEND korvan_configured_units korvan-callbook@.service)
endif()
# The import of the host's white pages, started by a change of its file or
# by a timer.
list(APPEND korvan_configured_units korvan-wp-import@.service)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/korvan-wp-import@.path
              ${CMAKE_CURRENT_LIST_DIR}/korvan-wp-import@.timer
        DESTINATION ${KORVAN_SYSTEMD_DIR})
list(APPEND korvan_configured_units korvan-session@.service)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/korvan-session.socket
        DESTINATION ${KORVAN_SYSTEMD_DIR})
install(CODE "
  set(KORVAN_INSTALLED_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  if(NOT IS_ABSOLUTE \"\${KORVAN_INSTALLED_BINDIR}\")
    set(KORVAN_INSTALLED_BINDIR
        \"\${CMAKE_INSTALL_PREFIX}/\${KORVAN_INSTALLED_BINDIR}\")
  endif()
  foreach(unit ${korvan_configured_units})
    configure_file(\"${CMAKE_CURRENT_LIST_DIR}/\${unit}.in\"
                   \"${PROJECT_BINARY_DIR}/packaging/\${unit}\" @ONLY)
    file(INSTALL
         DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${KORVAN_SYSTEMD_DIR}\"
         TYPE FILE
         FILES \"${PROJECT_BINARY_DIR}/packaging/\${unit}\")
  endforeach()
")

include(${CMAKE_CURRENT_LIST_DIR}/Package.cmake)
