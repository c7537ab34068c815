# Writes the text file IN to OUT with Windows line ends (CR LF), as a Windows
# user's editor and Notepad before Windows 10 expect them. With PANDOC set, the
# text is Markdown, made plain text (UTF-8 with a byte-order mark) for Notepad
# by pandoc's plain writer through the filter windows_text.lua, with the file
# names of NAMES ("README.md=README.txt,...") as the reader has them; at 78
# columns, since the writer indents a table by two, so that its rules too stay
# within 80. With MANUAL set, only the parts of the README between the lines "<!-- manual -->"
# and "<!-- /manual -->" are kept: the user's manual, without the building and
# testing that only developers need and the POSIX-only parts between
# "<!-- posix -->" and "<!-- /posix -->", with the section FIRST first; with
# VERSION set, the manual gives the zip's name "fdswave-VERSION-win64" with it
# (the changelog keeps the names of the past).
#   cmake -DIN=FILE -DOUT=FILE [-DPANDOC=PROGRAM -DNAMES=LIST [-DMANUAL=ON -DFIRST=HEADING]]
#     [-DVERSION=X.Y.Z]
#     -P windows_text.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/manual_parts.cmake)

file(READ "${IN}" text)
string(REPLACE "\r\n" "\n" text "${text}")
if(MANUAL)
  if(VERSION)
    string(REPLACE "fdswave-VERSION-win64" "fdswave-${VERSION}-win64" text "${text}")
  endif()
  fdswave_between("${text}" "<!-- manual -->\n" "<!-- /manual -->\n" ON text)
  if(text STREQUAL "")
    message(FATAL_ERROR "${IN}: no manual part")
  endif()
  # What only a POSIX shell runs is not for Windows users.
  fdswave_between("${text}" "<!-- posix -->\n" "<!-- /posix -->\n" OFF text)
  # The other markers are for the README's own tests.
  string(REGEX REPLACE "<!--[^\n]*-->\n" "" text "${text}")
endif()
if(NOT PANDOC)
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE "${OUT}" "${text}")
  return()
endif()
if(PANDOC STREQUAL "pandoc-is-missing")
  message(FATAL_ERROR "pandoc (package pandoc) is needed to make ${OUT}: install it and build again")
endif()
file(WRITE "${OUT}.md" "${text}")
set(first "")
if(MANUAL)
  set(first -M "first=${FIRST}")
endif()
# Markdown as written: no typographic quotes, and the sections' anchors as
# GitHub makes them, which the README's links use.
execute_process(COMMAND "${PANDOC}" --from=markdown-smart+gfm_auto_identifiers --to=plain
    --columns=78 --eol=crlf --lua-filter=${CMAKE_CURRENT_LIST_DIR}/windows_text.lua
    -M "names=${NAMES}" ${first} --output=${OUT} ${OUT}.md
  RESULT_VARIABLE status)
file(REMOVE "${OUT}.md")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "pandoc could not make ${OUT} of ${IN}: ${status}")
endif()
# UTF-8 with a byte-order mark: Notepad before Windows 10 version 1903 takes
# text without one for the ANSI code page and garbles every character past
# ASCII.
# (file(READ) may hand back the CR LF line ends without their CRs.)
string(ASCII 239 187 191 byte_order_mark)
file(READ "${OUT}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}" "${byte_order_mark}${text}")
