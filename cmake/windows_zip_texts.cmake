# The zip's texts, with Windows line ends: the user's manual (MANUAL.md) and the
# changelog made plain text for Notepad by pandoc, and the license.
# pandoc (package pandoc) is needed when these texts are made, not to
# configure: without it the programs still build, and the texts' step says
# what is missing.
find_program(PANDOC_PROGRAM pandoc)
if(NOT PANDOC_PROGRAM)
  set(PANDOC_PROGRAM pandoc-is-missing)
endif()
set(windows_texts "")
# README.txt puts the Windows section first; both texts name the other texts
# as the zip holds them.
set(windows_text_names MANUAL.md=README.txt,README.md=README.txt,LICENSE=LICENSE.txt,CHANGELOG.md=CHANGELOG.txt)
foreach(text MANUAL.md:README.txt:ON:ON LICENSE:LICENSE.txt:OFF:OFF CHANGELOG.md:CHANGELOG.txt:OFF:ON)
  string(REPLACE ":" ";" text "${text}")
  list(GET text 0 source)
  list(GET text 1 name)
  list(GET text 2 manual)
  list(GET text 3 markdown)
  set(pandoc "")
  if(markdown)
    set(pandoc -DPANDOC=${PANDOC_PROGRAM})
  endif()
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/zip/${name}
    COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/${source}
      -DOUT=${PROJECT_BINARY_DIR}/zip/${name} -DMANUAL=${manual} "-DFIRST=On Windows"
      -DNAMES=${windows_text_names} -DVERSION=${PROJECT_VERSION} ${pandoc}
      -P ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/${source} ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
      ${PROJECT_SOURCE_DIR}/cmake/windows_text.lua ${PROJECT_SOURCE_DIR}/cmake/manual_form.lua
    VERBATIM)
  list(APPEND windows_texts ${PROJECT_BINARY_DIR}/zip/${name})
endforeach()
# The examples' tables as fdswave.exe prints them, with CR LF.
set(windows_example_tables "")
foreach(example IN LISTS FDSWAVE_EXAMPLES)
  if(NOT example MATCHES "[.]txt$")
    continue()
  endif()
  get_filename_component(example_name ${example} NAME)
  set(table ${PROJECT_BINARY_DIR}/zip/examples/${example_name})
  add_custom_command(OUTPUT ${table}
    COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/${example} -DOUT=${table}
      -P ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/${example} ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
    VERBATIM)
  list(APPEND windows_example_tables ${table})
endforeach()
add_custom_target(windows_texts ALL DEPENDS ${windows_texts} ${windows_example_tables})
