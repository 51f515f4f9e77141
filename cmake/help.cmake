# The help file Nemuris.hlp, compiled from help/NN-topicid.txt by our own help compiler and
# placed beside nemuris.exe. The glob is re-read on every build, so a topic added or removed
# rebuilds it.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
file(GLOB NEMURIS_HELP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/help/*.txt)
set(NEMURIS_HELP_FILE ${CMAKE_BINARY_DIR}/bin/Nemuris.hlp)
add_custom_command(
  OUTPUT ${NEMURIS_HELP_FILE}
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/hlpc.py ${CMAKE_SOURCE_DIR}/help ${NEMURIS_HELP_FILE}
  DEPENDS ${NEMURIS_HELP_SOURCES} ${CMAKE_SOURCE_DIR}/tools/hlpc.py
  COMMENT "Compiling the help file Nemuris.hlp"
  VERBATIM)
add_custom_target(nemuris_help ALL DEPENDS ${NEMURIS_HELP_FILE})
