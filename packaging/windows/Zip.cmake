# The Windows zip (cpack -G ZIP in a Windows build): korvan.exe, korvan-wp.exe,
# korvan-callbook.exe and BPQ32's adapters korvan-session.exe and
# korvan-pg.exe at the top, the sample BBS directory in BBS\, the
# sample callbook in CALLBOOK\, README.TXT for the sysop, LICENSE.TXT, and
# the manual pages and guides in DOC\. The programs
# are linked statically; korvan-wp.exe needs libconfig++'s DLL beside it.
install(TARGETS korvan korvan-wp korvan-callbook korvan-session korvan-pg
        RUNTIME DESTINATION .)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/bbs/ DESTINATION BBS)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/callbook/ DESTINATION CALLBOOK)

# What the README points to, as a Windows sysop reads it: README.TXT and the
# licence, the manual pages as plain text (rendered by groff) and the
# guides (Markdown, which reads as text), every one with CR LF line ends, in
# DOC\ but the first two.
find_program(KORVAN_GROFF groff)
if(NOT KORVAN_GROFF)
  message(FATAL_ERROR "the zip's manual pages are rendered by groff "
                      "(Debian's groff-base)")
endif()
set(windows_text ${PROJECT_BINARY_DIR}/windows-text)
set(windows_text_script ${CMAKE_CURRENT_LIST_DIR}/WindowsText.cmake)
set(zip_texts)
function(korvan_windows_text input output)
  cmake_parse_arguments(PARSE_ARGV 2 text "MANUAL" "" "")
  set(groff)
  if(text_MANUAL)
    set(groff -DGROFF=${KORVAN_GROFF})
  endif()
  add_custom_command(
    OUTPUT ${windows_text}/${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${windows_text}/${output}
            ${groff} -P ${windows_text_script}
    DEPENDS ${input} ${windows_text_script}
    COMMENT "Windows text ${output}"
    VERBATIM)
  set(zip_texts ${zip_texts} ${windows_text}/${output} PARENT_SCOPE)
endfunction()

korvan_windows_text(${CMAKE_CURRENT_LIST_DIR}/README.TXT README.TXT)
korvan_windows_text(${PROJECT_SOURCE_DIR}/LICENSE LICENSE.TXT)
# korvan-mail serves FBB's mail on Linux alone; its page stays out.
foreach(page korvan.8 korvan-wp.1 korvan-callbook.8 korvan-session.8
             korvan-pg.8)
  string(REGEX REPLACE "\\.[18]$" ".txt" name ${page})
  korvan_windows_text(${PROJECT_SOURCE_DIR}/man/${page} DOC/${name} MANUAL)
endforeach()
file(GLOB guides RELATIVE ${PROJECT_SOURCE_DIR}/docs
     ${PROJECT_SOURCE_DIR}/docs/*.md)
foreach(guide ${guides})
  string(REGEX REPLACE "\\.md$" ".txt" name ${guide})
  korvan_windows_text(${PROJECT_SOURCE_DIR}/docs/${guide} DOC/${name})
endforeach()
add_custom_target(korvan_windows_texts ALL DEPENDS ${zip_texts})
install(FILES ${windows_text}/README.TXT ${windows_text}/LICENSE.TXT
        DESTINATION .)
set(doc_texts ${zip_texts})
list(FILTER doc_texts INCLUDE REGEX "/DOC/")
install(FILES ${doc_texts} DESTINATION DOC)

# libconfig++'s DLL (korvan-wp's BPQ reader) beside the programs, and in
# LIBCONFIG\ what its licence, the LGPL, asks to go with it: the licence and
# the source package it was built from (.ci/libconfig-mingw.sh).
get_property(libconfigxx_dll GLOBAL PROPERTY KORVAN_LIBCONFIG_DLL)
if(libconfigxx_dll)
  install(FILES ${libconfigxx_dll} DESTINATION .)
  korvan_windows_text(${CMAKE_CURRENT_LIST_DIR}/LIBCONFIG.TXT
                      LIBCONFIG/LIBCONFIG.TXT)
  add_custom_target(korvan_libconfig_text ALL
                    DEPENDS ${windows_text}/LIBCONFIG/LIBCONFIG.TXT)
  install(FILES ${KORVAN_LIBCONFIG_DIR}/COPYING.LIB
                ${windows_text}/LIBCONFIG/LIBCONFIG.TXT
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
