# cmake -DSOURCE_DIR=... -P CheckNames.cmake: fails when a window's class name is written as a
# string anywhere but platform/ui/window_classes.h, or a command is run, enabled or given its
# handler by a bare number instead of its name in case/commands.h, so that each stays one name
# in one place.
file(GLOB_RECURSE files "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
list(FILTER files EXCLUDE REGEX "^${SOURCE_DIR}/build")
set(faults "")
foreach(file ${files})
  if(file MATCHES "/platform/ui/window_classes\\.h$")
    continue()
  endif()
  file(STRINGS "${file}" found REGEX
       "\"[A-Za-z]+WClass\"|(setCommandHandler|enableCommand|[.>]command|[.>]enabled|[.>]action)\\( *[0-9]")
  foreach(line ${found})
    file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
    string(STRIP "${line}" line)
    string(APPEND faults "\n  ${shown}: ${line}")
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "a window class or a command written without its name:${faults}")
endif()
