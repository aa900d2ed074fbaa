# How the end-to-end tests start the programs built here. In a cross build
# they run through CMAKE_CROSSCOMPILING_EMULATOR (qemu-user with the
# target's sysroot, from the toolchain file), as ctest runs the tests
# themselves; in a native build they run directly. KORVAN_TARGET_EMULATOR
# is the emulator's command line, its program resolved to a full path (the
# tests start it with execve, which searches no PATH), its words separated
# by single spaces; empty in a native build. The tests of a Windows build run
# under wine themselves and start its programs as Windows does, with no
# emulator in front.
set(KORVAN_TARGET_EMULATOR "")
if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR AND NOT WIN32)
  set(korvan_emulator_words ${CMAKE_CROSSCOMPILING_EMULATOR})
  list(POP_FRONT korvan_emulator_words korvan_emulator_program)
  find_program(KORVAN_EMULATOR_PROGRAM ${korvan_emulator_program}
               NO_CMAKE_FIND_ROOT_PATH)
  if(NOT KORVAN_EMULATOR_PROGRAM)
    message(FATAL_ERROR "the emulator ${korvan_emulator_program} is not "
                        "installed (Debian: qemu-user)")
  endif()
  foreach(word ${korvan_emulator_words})
    if(word MATCHES " ")
      message(FATAL_ERROR "the emulator's arguments may not hold spaces: "
                          "${word}")
    endif()
  endforeach()
  list(PREPEND korvan_emulator_words ${KORVAN_EMULATOR_PROGRAM})
  list(JOIN korvan_emulator_words " " KORVAN_TARGET_EMULATOR)
  message(STATUS "Built programs run in the tests through: "
                 "${KORVAN_TARGET_EMULATOR}")
endif()
