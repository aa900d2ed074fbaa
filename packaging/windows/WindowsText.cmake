# Writes OUTPUT as Windows text (CR LF line ends) from INPUT: a manual page
# rendered to plain text by groff when GROFF is given, else INPUT as it is.
#   cmake -DINPUT=... -DOUTPUT=... [-DGROFF=/usr/bin/groff] -P WindowsText.cmake
if(GROFF)
  # Plain ASCII: no escape sequences, no overstriking for bold or underline.
  execute_process(
    COMMAND ${GROFF} -man -Tascii -P-c -P-b -P-u -P-o -rLL=78n ${INPUT}
    OUTPUT_VARIABLE text ERROR_VARIABLE problem RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR problem)
    message(FATAL_ERROR "groff cannot render ${INPUT}: ${problem}")
  endif()
else()
  file(READ ${INPUT} text)
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
