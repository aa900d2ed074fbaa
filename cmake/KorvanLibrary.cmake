# korvan_library(NAME FOLDER [HEADER_ONLY] SOURCES ... USES ...)
#
# Makes the static library of one folder of src/. Its headers are reachable
# as "FOLDER/name.h" only by the library itself and by what links it: each
# library gets an include root of its own in the build tree, holding nothing
# but a link to its folder. A file that includes a header of a layer it does
# not use (one above it) fails to compile, since no include root it sees
# holds that folder.
function(korvan_library name folder)
  cmake_parse_arguments(ARG "" "" "SOURCES;USES" ${ARGN})
  set(root ${PROJECT_BINARY_DIR}/include/${name})
  file(MAKE_DIRECTORY ${root})
  if(NOT EXISTS ${root}/${folder})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PUBLIC ${ARG_USES})
endfunction()
