# cmake -DFILES=LIST -DSTAMP=FILE -P check_includes.cmake
#
# Fails, naming each file and line, when a file of LIST includes a header
# by a path that climbs with "../"; touches STAMP when none does.
file(STRINGS ${FILES} files)
set(found "")
foreach(file IN LISTS files)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS lines)
    if(line MATCHES "[<\"/]\\.\\./")
      string(APPEND found "${file}: ${line}\n")
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "an include climbs out of its include root with ../ "
          "(name the header as \"folder/name.h\"):\n${found}")
endif()
file(TOUCH ${STAMP})
