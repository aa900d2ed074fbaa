# korvan_library(NAME FOLDER [HOST_HEADERS_PRIVATE] SOURCES ... USES ...)
#
# Makes the static library of one folder of src/. Its headers are reachable
# as "FOLDER/name.h" only by the library itself and by what links it: each
# library gets an include root of its own in the build tree, holding nothing
# but a link to its folder. A file that includes a header of a layer it does
# not use (one above it) fails to compile, since no include root it sees
# holds that folder.
#
# With HOST_HEADERS_PRIVATE, what links the library sees only its portable
# headers: the public include root holds a link to each header of the folder
# but the host system's (*_posix.h, *_win32.h), which the folder's own
# sources alone reach. NAME_host gives the whole folder to the tests of the
# host code (and to benchmarks and fuzz targets that drive it directly).
function(korvan_library name folder)
  cmake_parse_arguments(ARG "HOST_HEADERS_PRIVATE" "" "SOURCES;USES" ${ARGN})
  set(root ${PROJECT_BINARY_DIR}/include/${name})
  file(MAKE_DIRECTORY ${root})
  if(NOT EXISTS ${root}/${folder})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC ${ARG_USES})
  if(NOT ARG_HOST_HEADERS_PRIVATE)
    target_include_directories(${name} PUBLIC ${root})
    return()
  endif()
  set(public_root ${PROJECT_BINARY_DIR}/include/${name}_portable)
  file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER headers EXCLUDE REGEX "_(posix|win32)\\.h$")
  # Made afresh each time, so that a header moved away leaves no link.
  file(REMOVE_RECURSE ${public_root})
  file(MAKE_DIRECTORY ${public_root}/${folder})
  foreach(header IN LISTS headers)
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header}
         ${public_root}/${folder}/${header} SYMBOLIC)
  endforeach()
  target_include_directories(${name} PRIVATE ${root} PUBLIC ${public_root})
  add_library(${name}_host INTERFACE)
  target_include_directories(${name}_host INTERFACE ${root})
  target_link_libraries(${name}_host INTERFACE ${name})
endfunction()
