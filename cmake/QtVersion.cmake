# Which Qt the program is built with: -DKORVISA_QT=6 (Qt 6.4 or later, the default; the README
# says why) or -DKORVISA_QT=5 (Qt 5.15). The code is the same for both; the targets are named
# without the version (Qt::Core). The scripts read the default from the line below.
#   korvisa_find_qt(Core Gui ...)   finds those modules of the chosen Qt
set(KORVISA_QT 6 CACHE STRING "Major version of Qt to build with: 5 or 6")
set_property(CACHE KORVISA_QT PROPERTY STRINGS 5 6)
if(KORVISA_QT STREQUAL "5")
  set(KORVISA_QT_MINIMUM 5.15)
elseif(KORVISA_QT STREQUAL "6")
  set(KORVISA_QT_MINIMUM 6.4)
else()
  message(FATAL_ERROR "KORVISA_QT must be 5 or 6; got \"${KORVISA_QT}\"")
endif()

macro(korvisa_find_qt)
  find_package(Qt${KORVISA_QT} ${KORVISA_QT_MINIMUM} REQUIRED COMPONENTS ${ARGN})
endmacro()
