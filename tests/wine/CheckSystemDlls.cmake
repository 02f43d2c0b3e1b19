cmake_policy(SET CMP0057 NEW)
# Fails when a Windows program of the build imports a DLL that a clean
# Windows does not have: every .exe must run with nothing beside it.
set(system_dlls
    advapi32 comctl32 comdlg32 gdi32 kernel32 msvcrt ole32 oleaut32 setupapi shell32 shlwapi
    ucrtbase user32 uxtheme version winmm ws2_32)

# The programs and the test programs; the Wine prefix beside them is not ours.
file(GLOB programs ${FOLDER}/*/*.exe ${FOLDER}/tests/*/*.exe)
if(NOT programs)
  message(FATAL_ERROR "No .exe found in ${FOLDER}")
endif()

foreach(program ${programs})
  execute_process(COMMAND ${OBJDUMP} -p ${program} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${OBJDUMP} cannot read ${program}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
  set(names "")
  foreach(import ${imports})
    string(REGEX REPLACE "DLL Name: ([^\n]+)\\.[dD][lL][lL]" "\\1" name "${import}")
    string(TOLOWER "${name}" name)
    list(APPEND names ${name})
    if(NOT name IN_LIST system_dlls AND NOT name MATCHES "^api-ms-win-")
      message(SEND_ERROR "${program} needs ${name}.dll, which Windows does not ship")
    endif()
  endforeach()
  message(STATUS "${program}: ${names}")
endforeach()
