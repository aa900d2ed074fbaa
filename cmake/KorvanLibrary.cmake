# korvan_library(NAME FOLDER [HOST_FOLDER SUB] SOURCES ... USES ...)
#
# Makes the static library of one folder of src/ (FOLDER is its path below
# src/, such as "platform/tool_services"). Its headers are reachable as
# "FOLDER/name.h" only by the library itself and by what links it: each
# library gets an include root of its own in the build tree, holding nothing
# but a link to its folder. A file that includes a header of a layer it does
# not use (one above it) fails to compile, since no include root it sees
# holds that folder. Every library waits for korvan_include_check
# (KorvanIncludeCheck.cmake), which refuses an include that climbs with
# "../" past the roots.
#
# With HOST_FOLDER, the folder keeps the host system's code in a subfolder
# (platform/posix or platform/win32, added by the folder's own CMakeLists
# with add_subdirectory). What links the library sees only the headers at
# the top of the folder, its portable interfaces: the public include root
# holds a link to each of them and none to a subfolder. The host's headers
# ("FOLDER/SUB/name.h") are reached by the folder's own sources and through
# NAME_host, which gives them to the tests of the host code, to the
# libraries that bind further services to the host, and to benchmarks and
# fuzz targets that drive host code directly.
function(korvan_library name folder)
  cmake_parse_arguments(ARG "" "HOST_FOLDER" "SOURCES;USES" ${ARGN})
  set(root ${PROJECT_BINARY_DIR}/include/${name})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT ARG_HOST_FOLDER)
    if(NOT EXISTS ${root}/${folder})
      file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
    endif()
    add_library(${name} STATIC ${ARG_SOURCES})
    add_dependencies(${name} korvan_include_check)
    target_link_libraries(${name} PUBLIC ${ARG_USES})
    target_include_directories(${name} PUBLIC ${root})
    return()
  endif()
  file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  # Made afresh each time, so that a header moved away leaves no link.
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/${folder})
  foreach(header IN LISTS headers)
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header}
         ${root}/${folder}/${header} SYMBOLIC)
  endforeach()
  set(host_root ${PROJECT_BINARY_DIR}/include/${name}_host)
  file(REMOVE_RECURSE ${host_root})
  file(MAKE_DIRECTORY ${host_root}/${folder})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_HOST_FOLDER}
       ${host_root}/${folder}/${ARG_HOST_FOLDER} SYMBOLIC)
  add_library(${name} STATIC ${ARG_SOURCES})
  add_dependencies(${name} korvan_include_check)
  target_link_libraries(${name} PUBLIC ${ARG_USES})
  target_include_directories(${name} PUBLIC ${root} PRIVATE ${host_root})
  add_library(${name}_host INTERFACE)
  target_include_directories(${name}_host INTERFACE ${host_root})
  target_link_libraries(${name}_host INTERFACE ${name})
endfunction()
