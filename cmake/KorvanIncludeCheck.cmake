# Every include in src/ and tools/ names its header from an include root
# ("folder/name.h"). A path relative to the file ("../wptool/x.h") would
# reach a folder the map does not let the file use and still compile, since
# the include roots cannot stop it: the build refuses one instead, before
# any library is made.
file(GLOB_RECURSE korvan_checked_sources CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/src/*.h ${PROJECT_SOURCE_DIR}/src/*.cc
     ${PROJECT_SOURCE_DIR}/src/*.in ${PROJECT_SOURCE_DIR}/tools/*.h
     ${PROJECT_SOURCE_DIR}/tools/*.cc)
set(include_check_list ${PROJECT_BINARY_DIR}/include_check/files.txt)
string(REPLACE ";" "\n" include_check_text "${korvan_checked_sources}")
file(GENERATE OUTPUT ${include_check_list} CONTENT "${include_check_text}\n")
set(include_check_stamp ${PROJECT_BINARY_DIR}/include_check/checked)
add_custom_command(
  OUTPUT ${include_check_stamp}
  COMMAND ${CMAKE_COMMAND} -DFILES=${include_check_list}
          -DSTAMP=${include_check_stamp}
          -P ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
  DEPENDS ${korvan_checked_sources} ${include_check_list}
          ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
  COMMENT "No include of src/ or tools/ climbs out with ../"
  VERBATIM)
add_custom_target(korvan_include_check ALL DEPENDS ${include_check_stamp})
