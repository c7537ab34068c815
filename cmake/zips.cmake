# The zips (presets windows and macos): the page that they hold, what the
# Windows zip holds (the macOS zip's folder is macos_zip.cmake), and the zip
# itself, made by CPack.

# The page converts and cuts a cycle with nothing installed; only the web
# build (preset web, Emscripten) makes it, so a zip's build takes the page
# from that build's folder. Only the zip needs it: the programs build without
# it, and making the zip (cpack, the package step) stops, saying so,
# when the page is not there then.
set(FDSWAVE_WEB_BUILD "" CACHE PATH "Build folder of the page (preset web), whose page/ the zip holds")
set(FDSWAVE_PAGE_FILES)
foreach(file index.html style.css app.js one_cycle.js play.js reports.js converter.js mediabunny-LICENSE.txt)
  list(APPEND FDSWAVE_PAGE_FILES ${FDSWAVE_WEB_BUILD}/page/${file})
endforeach()
install(CODE "
  foreach(file ${FDSWAVE_PAGE_FILES})
    if(NOT EXISTS \${file})
      message(FATAL_ERROR \"no \${file}: the zip holds the page; build it first (cmake --workflow --preset web)\")
    endif()
  endforeach()")

if(FDSWAVE_MACOS_ZIP)
  include(cmake/macos_zip.cmake)
  set(CPACK_SYSTEM_NAME macos)
  # Unpacked, everything lands in one folder of the zip's name.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  # The Windows zip: the converter, the chart command, the program to drop
  # files on, the manual, license and changelog, the examples (their tables
  # with CR LF, as fdswave.exe prints them) and the page. Explorer's "Extract
  # All" makes a folder of the zip's name, so the zip holds none to nest in it.
  install(TARGETS fdswave fdswave-chart fdswave_drop RUNTIME DESTINATION .)
  install(FILES ${windows_texts} DESTINATION .)
  install(FILES ${windows_example_tables} DESTINATION examples)
  foreach(example ${FDSWAVE_EXAMPLES})
    if(NOT example MATCHES "[.]txt$")
      install(FILES ${example} DESTINATION examples)
    endif()
  endforeach()
  # The page's files with CR LF, as the zip's other texts have them.
  set(windows_page_files "")
  foreach(file ${FDSWAVE_PAGE_FILES})
    get_filename_component(name ${file} NAME)
    add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/zip/page/${name}
      COMMAND ${CMAKE_COMMAND} -DIN=${file} -DOUT=${PROJECT_BINARY_DIR}/zip/page/${name}
        -P ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
      DEPENDS ${file} ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
      VERBATIM)
    list(APPEND windows_page_files ${PROJECT_BINARY_DIR}/zip/page/${name})
  endforeach()
  add_custom_target(windows_page ALL DEPENDS ${windows_page_files})
  install(FILES ${windows_page_files} DESTINATION page)
  set(CPACK_SYSTEM_NAME win64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
endif()

set(CPACK_PACKAGE_VENDOR "${FDSWAVE_AUTHORS}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
if(NOT CPACK_GENERATOR)
  set(CPACK_GENERATOR ZIP)
endif()
include(CPack)
