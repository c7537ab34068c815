# Writes the text file IN to OUT with Windows line ends (CR LF), as a Windows
# user's editor and Notepad before Windows 10 expect them. With MANUAL set, only
# the parts of the README between the lines "<!-- manual -->" and
# "<!-- /manual -->" are kept: the user's manual, without the building and
# testing that only developers need and the POSIX-only parts between
# "<!-- posix -->" and "<!-- /posix -->", made plain text for Notepad, with the
# section FIRST first and the file names of NAMES ("README.md=README.txt,...")
# as the reader has them.
# With VERSION set, the manual gives the zip's name "fdswave-VERSION-win64"
# with it (the changelog keeps the names of the past).
#   cmake -DIN=FILE -DOUT=FILE [-DMANUAL=ON -DFIRST=HEADING -DNAMES=LIST] [-DVERSION=X.Y.Z]
#     -P windows_text.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/manual_parts.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/markdown_to_text.cmake)

file(READ "${IN}" text)
string(REPLACE "\r\n" "\n" text "${text}")
if(MANUAL)
  if(VERSION)
    string(REPLACE "fdswave-VERSION-win64" "fdswave-${VERSION}-win64" text "${text}")
  endif()
  fdswave_between("${text}" "<!-- manual -->\n" "<!-- /manual -->\n" ON manual)
  if(manual STREQUAL "")
    message(FATAL_ERROR "${IN}: no manual part")
  endif()
  # What only a POSIX shell runs is not for Windows users.
  fdswave_between("${manual}" "<!-- posix -->\n" "<!-- /posix -->\n" OFF manual)
  # The other markers are for the README's own tests.
  string(REGEX REPLACE "<!--[^\n]*-->\n" "" manual "${manual}")
  string(REPLACE "," ";" names "${NAMES}")
  markdown_to_text(text "${manual}" FIRST "${FIRST}" NAMES ${names})
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}" "${text}")
