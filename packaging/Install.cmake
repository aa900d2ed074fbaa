# Where `cmake --install` and the Debian package put Korvan: the programs in
# bin/, their manual pages, the sample BBS directory and callbook under
# share/doc/korvan/, and the callbook's systemd unit.
include(GNUInstallDirs)

set(KORVAN_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/korvan)
set(KORVAN_SYSTEMD_DIR lib/systemd/system)

# Every program, in one rule.
install(TARGETS korvan korvan-wp korvan-callbook
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/man/korvan.8
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man8)
install(FILES ${PROJECT_SOURCE_DIR}/man/korvan-wp.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The sample BBS directory is installed as it is committed, CR LF line ends
# included; try-request.sh is left out, as it runs from the source tree.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/bbs
                  ${PROJECT_SOURCE_DIR}/examples/callbook
        DESTINATION ${KORVAN_DOC_DIR}/examples)

# The resident callbook, its manual page and its service come together.
if(TARGET korvan-callbook)
  install(FILES ${PROJECT_SOURCE_DIR}/man/korvan-callbook.8
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man8)
  # The unit names the program by its full path, known only when installing
  # (`cmake --install --prefix`, or the package's /usr), so it is made then.
  install(CODE "
    set(KORVAN_INSTALLED_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
    if(NOT IS_ABSOLUTE \"\${KORVAN_INSTALLED_BINDIR}\")
      set(KORVAN_INSTALLED_BINDIR
          \"\${CMAKE_INSTALL_PREFIX}/\${KORVAN_INSTALLED_BINDIR}\")
    endif()
    configure_file(\"${CMAKE_CURRENT_LIST_DIR}/korvan-callbook@.service.in\"
                   \"${PROJECT_BINARY_DIR}/packaging/korvan-callbook@.service\"
                   @ONLY)
    file(INSTALL
         DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${KORVAN_SYSTEMD_DIR}\"
         TYPE FILE
         FILES \"${PROJECT_BINARY_DIR}/packaging/korvan-callbook@.service\")
  ")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/Package.cmake)
