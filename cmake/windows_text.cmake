# Writes the text file IN to OUT with Windows line ends (CR LF), as a Windows
# user's editor and Notepad before Windows 10 expect them. With PANDOC set, the
# text is Markdown, made plain text (UTF-8 with a byte-order mark) for Notepad
# by pandoc's plain writer through the filter windows_text.lua, with the file
# names of NAMES ("README.md=README.txt,...") as the reader has them; at 78
# columns, since the writer indents a table by two, so that its rules too stay
# within 80. With MANUAL set, IN is the user's manual (MANUAL.md), of which
# the filter manual_form.lua keeps the Windows form: without the POSIX-only
# blocks, with the page's, the zip named "fdswave-VERSION-win64" with
# VERSION; the section FIRST comes first.
#   cmake -DIN=FILE -DOUT=FILE [-DPANDOC=PROGRAM -DNAMES=LIST [-DMANUAL=ON -DFIRST=HEADING -DVERSION=X.Y.Z]]
#     -P windows_text.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT PANDOC)
  file(READ "${IN}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE "${OUT}" "${text}")
  return()
endif()
if(PANDOC STREQUAL "pandoc-is-missing")
  message(FATAL_ERROR "pandoc (package pandoc) is needed to make ${OUT}: install it and build again")
endif()
get_filename_component(out_dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${out_dir}")
set(manual "")
if(MANUAL)
  set(manual --lua-filter=${CMAKE_CURRENT_LIST_DIR}/manual_form.lua -M form=windows -M page=yes
    -M "version=${VERSION}" -M "first=${FIRST}")
endif()
# Markdown as written: no typographic quotes, and the sections' anchors as
# GitHub makes them, which the manual's links use.
execute_process(COMMAND "${PANDOC}" --from=markdown-smart+gfm_auto_identifiers --to=plain
    --columns=78 --eol=crlf ${manual} --lua-filter=${CMAKE_CURRENT_LIST_DIR}/windows_text.lua
    -M "names=${NAMES}" --output=${OUT} ${IN}
  RESULT_VARIABLE status)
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
