# The help library TAMRIND.HLP, compiled from its readable source by hlpc.
set(TAMRIND_HELP_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/tamrind.hlp.txt)
set(TAMRIND_HELP_LIBRARY ${CMAKE_BINARY_DIR}/TAMRIND.HLP)
add_custom_command(
  OUTPUT ${TAMRIND_HELP_LIBRARY}
  COMMAND hlpc ${TAMRIND_HELP_SOURCE} ${TAMRIND_HELP_LIBRARY}
  DEPENDS hlpc ${TAMRIND_HELP_SOURCE}
  COMMENT "Compiling the help library TAMRIND.HLP"
  VERBATIM)
add_custom_target(tamrind_help ALL DEPENDS ${TAMRIND_HELP_LIBRARY})
