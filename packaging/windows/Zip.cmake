# The Windows zip (cpack -G ZIP in a Windows build): korvan.exe, korvan-wp.exe,
# korvan-callbook.exe and BPQ32's adapters korvan-session.exe and
# korvan-pg.exe at the top, the sample BBS directory in BBS\, the
# sample callbook in CALLBOOK\, and README.TXT for the sysop. The programs
# are linked statically; korvan-wp.exe needs libconfig++'s DLL beside it.
install(TARGETS korvan korvan-wp korvan-callbook korvan-session korvan-pg
        RUNTIME DESTINATION .)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/bbs/ DESTINATION BBS)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/callbook/ DESTINATION CALLBOOK)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/README.TXT DESTINATION .)

# libconfig++'s DLL (korvan-wp's BPQ reader) beside the programs, and in
# LIBCONFIG\ what its licence, the LGPL, asks to go with it: the licence and
# the source package it was built from (.ci/libconfig-mingw.sh).
get_property(libconfigxx_dll GLOBAL PROPERTY KORVAN_LIBCONFIG_DLL)
if(libconfigxx_dll)
  install(FILES ${libconfigxx_dll} DESTINATION .)
  install(FILES ${KORVAN_LIBCONFIG_DIR}/COPYING.LIB
                ${CMAKE_CURRENT_LIST_DIR}/LIBCONFIG.TXT
          DESTINATION LIBCONFIG)
  install(DIRECTORY ${KORVAN_LIBCONFIG_DIR}/source/ DESTINATION LIBCONFIG/SOURCE)
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_NAME korvan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME windows-x86_64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
include(CPack)
