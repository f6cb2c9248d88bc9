# Starts "ledrovo AUTO NSE EXPORTONLY DOWNLOADONLY" from a copy of the program folder, with an
# empty settings folder and no display, and checks what it leaves behind. The window platform
# named does not exist: an automatic run that started the window toolkit would abort.
get_filename_component(bin "${LEDROVO}" DIRECTORY)
set(work "${CMAKE_CURRENT_BINARY_DIR}/auto_start_work")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}/prog" "${work}/config")
file(COPY "${LEDROVO}" DESTINATION "${work}/prog")
execute_process(
  COMMAND env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=no-such-platform XDG_CONFIG_HOME=${work}/config LEDROVO_BROKER_DIR=${work}/broker
          ${work}/prog/ledrovo AUTO NSE EXPORTONLY DOWNLOADONLY
  RESULT_VARIABLE rc TIMEOUT 30 OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "exit ${rc}\n${out}\n${err}")
endif()
foreach(folder NSEFiles BSEFiles F&OFiles MCXFiles NCDFiles)
  if(NOT IS_DIRECTORY "${work}/prog/${folder}")
    message(FATAL_ERROR "missing data folder ${folder}")
  endif()
endforeach()
file(READ "${work}/config/ledrovo/settings.ini" ini)
foreach(line "NSEDatabase=" "BSEDatabase=" "MCXDatabase=" "NCDDatabase=" "F&ODatabase=" "SwapBSECode=" "OptionData=0")
  string(FIND "${ini}" "${line}\n" pos)
  if(pos EQUAL -1)
    message(FATAL_ERROR "settings lack '${line}':\n${ini}")
  endif()
endforeach()
string(REGEX MATCH "DefaultExchange=[^\n]*" def "${ini}")
if(NOT def STREQUAL "DefaultExchange=0")
  message(FATAL_ERROR "unexpected ${def}")
endif()
