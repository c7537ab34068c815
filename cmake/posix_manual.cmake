# Writes the user's manual for a POSIX system, as the Debian package and
# `cmake --install` install it: the README's parts between the lines
# "<!-- manual -->" and "<!-- /manual -->", without the section "On Windows",
# the Windows-only text between "<!-- windows -->" and "<!-- /windows -->" and
# the other markers, and with a license section that names the license file
# installed beside it (copyright in the Debian package) instead of the
# sources' LICENSE.
#   cmake -DIN=README.md -DOUT=FILE -DLICENSE_NAME=NAME -P posix_manual.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/manual_parts.cmake)

file(READ "${IN}" text)
string(REPLACE "\r\n" "\n" text "${text}")


fdswave_between("${text}" "<!-- manual -->\n" "<!-- /manual -->\n" ON manual)
if(manual STREQUAL "")
  message(FATAL_ERROR "${IN}: no manual part")
endif()
fdswave_between("${manual}" "<!-- windows -->\n" "<!-- /windows -->\n" OFF manual)
# The sections "On Windows" and "License" run to the next section of their level.
foreach(section "On Windows" "License")
  string(FIND "${manual}" "\n## ${section}\n" begin)
  if(begin EQUAL -1)
    message(FATAL_ERROR "${IN}: no section \"${section}\" in the manual parts")
  endif()
  string(SUBSTRING "${manual}" 0 ${begin} before)
  math(EXPR begin "${begin} + 1")
  string(SUBSTRING "${manual}" ${begin} -1 rest)
  string(SUBSTRING "${rest}" 3 -1 rest)
  string(FIND "${rest}" "\n## " end)
  if(end EQUAL -1)
    set(rest "")
  else()
    math(EXPR end "${end} + 1")
    string(SUBSTRING "${rest}" ${end} -1 rest)
  endif()
  set(manual "${before}\n${rest}")
endforeach()
string(REGEX REPLACE "<!--[^\n]*-->\n" "" manual "${manual}")
string(REGEX REPLACE "\n\n\n+" "\n\n" manual "${manual}")
string(REGEX REPLACE "\n+$" "\n" manual "${manual}")
string(APPEND manual "\n## License\n\nMIT; the license's text is in `${LICENSE_NAME}`, beside this manual.\n")
file(WRITE "${OUT}" "${manual}")
