# GoogleTest for the tests: the installed one (Debian's libgtest-dev) when it
# fits the target, otherwise built here from its sources, which Debian puts
# in /usr/src/googletest. A cross build always takes the sources, since the
# installed libraries are the build machine's. Either way the tests link
# GTest::gtest and GTest::gtest_main.
set(KORVAN_GOOGLETEST_SOURCE_DIR /usr/src/googletest
    CACHE PATH "GoogleTest sources, built when no installed GoogleTest fits")

if(NOT CMAKE_CROSSCOMPILING)
  find_package(GTest QUIET)
endif()

if(NOT TARGET GTest::gtest OR NOT TARGET GTest::gtest_main)
  if(NOT EXISTS ${KORVAN_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
    message(FATAL_ERROR
      "GoogleTest not found: install libgtest-dev (or googletest), or set "
      "KORVAN_GOOGLETEST_SOURCE_DIR to its sources")
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(${KORVAN_GOOGLETEST_SOURCE_DIR}
                   ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Its code is not ours: our warnings-as-errors do not apply to it.
  foreach(target gtest gtest_main)
    target_compile_options(${target} PRIVATE -Wno-error)
    if(NOT TARGET GTest::${target})
      add_library(GTest::${target} ALIAS ${target})
    endif()
  endforeach()
  message(STATUS "GoogleTest built from ${KORVAN_GOOGLETEST_SOURCE_DIR}")
endif()
