# Writes the text file IN to OUT with Windows line ends (CR LF), as a Windows
# user's editor and Notepad before Windows 10 expect them. With MANUAL set, only
# the parts of the README between the lines "<!-- manual -->" and
# "<!-- /manual -->" are kept, each part followed by an empty line: the user's
# manual, without the building and testing that only developers need.
#   cmake -DIN=FILE -DOUT=FILE [-DMANUAL=ON] -P windows_text.cmake
cmake_minimum_required(VERSION 3.25)

file(READ "${IN}" text)
string(REPLACE "\r\n" "\n" text "${text}")
if(MANUAL)
  set(manual "")
  set(begin_mark "<!-- manual -->\n")
  set(end_mark "<!-- /manual -->\n")
  string(LENGTH "${begin_mark}" begin_length)
  while(TRUE)
    string(FIND "${text}" "${begin_mark}" begin)
    if(begin EQUAL -1)
      break()
    endif()
    math(EXPR begin "${begin} + ${begin_length}")
    string(SUBSTRING "${text}" ${begin} -1 text)
    string(FIND "${text}" "${end_mark}" end)
    if(end EQUAL -1)
      message(FATAL_ERROR "${IN}: a manual part without its end")
    endif()
    string(SUBSTRING "${text}" 0 ${end} part)
    string(APPEND manual "${part}\n")
    string(SUBSTRING "${text}" ${end} -1 text)
  endwhile()
  if(manual STREQUAL "")
    message(FATAL_ERROR "${IN}: no manual part")
  endif()
  # The other markers are for the README's own tests.
  string(REGEX REPLACE "<!--[^\n]*-->\n" "" manual "${manual}")
  string(REGEX REPLACE "\n+$" "\n" text "${manual}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}" "${text}")
