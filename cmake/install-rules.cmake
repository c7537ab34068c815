# What is installed where: the POSIX install (programs, manual pages, the
# user's manual, license and examples), the Debian package's part, the macOS
# zip's folder and the Windows zip's; and the zips themselves (CPack).
# The macOS zip (preset macos) installs its one folder; a macOS build without
# it installs as on any POSIX system.
option(FDSWAVE_MACOS_ZIP "Install the folder of the macOS zip (preset macos)" OFF)
# The Debian source package (debian/) installs the programs and the examples
# through CMake, the other documents through debhelper; its build runs the
# tests that need nothing beyond its Build-Depends (tests/CMakeLists.txt).
option(FDSWAVE_DEBIAN_PACKAGE "Install the programs and examples only, for the Debian package (debian/rules)"
  OFF)
include(GNUInstallDirs)

# The user's manual for a POSIX system, where the package or the install puts
# it beside the license: the README's manual parts without Windows.
set(FDSWAVE_DOC_DIR ${CMAKE_INSTALL_FULL_DOCDIR})
if(FDSWAVE_DEBIAN_PACKAGE)
  set(posix_manual_license copyright)
else()
  set(posix_manual_license LICENSE)
endif()
set(posix_manual ${PROJECT_BINARY_DIR}/manual/README.md)
add_custom_command(OUTPUT ${posix_manual}
  COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/README.md -DOUT=${posix_manual}
    -DLICENSE_NAME=${posix_manual_license} -P ${PROJECT_SOURCE_DIR}/cmake/posix_manual.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/cmake/posix_manual.cmake
    ${PROJECT_SOURCE_DIR}/cmake/manual_parts.cmake
  VERBATIM)
add_custom_target(posix_manual ALL DEPENDS ${posix_manual})

# The manual pages carry the version, the release date and the manual's place.
set(FDSWAVE_MANUAL_PLACE ".I README.md\nin\n.I ${FDSWAVE_DOC_DIR}\n(compressed, in the Debian package)")
configure_file(man/fdswave.1.in fdswave.1 @ONLY)
configure_file(man/fdswave-chart.1.in fdswave-chart.1 @ONLY)

# The zips hold the page, which converts and cuts a cycle with nothing
# installed; only the web build (preset web, Emscripten) makes it, so a zip's
# build takes the page from that build's folder.
if(WIN32 OR FDSWAVE_MACOS_ZIP)
  set(FDSWAVE_WEB_BUILD "" CACHE PATH "Build folder of the page (preset web), whose page/ the zip holds")
  set(FDSWAVE_PAGE_FILES)
  foreach(file index.html style.css app.js one_cycle.js play.js reports.js converter.js)
    if(NOT EXISTS "${FDSWAVE_WEB_BUILD}/page/${file}")
      message(FATAL_ERROR "no ${file} in the page of FDSWAVE_WEB_BUILD (${FDSWAVE_WEB_BUILD}/page): "
        "build the page first (cmake --workflow --preset web)")
    endif()
    list(APPEND FDSWAVE_PAGE_FILES ${FDSWAVE_WEB_BUILD}/page/${file})
  endforeach()
endif()

if(FDSWAVE_DEBIAN_PACKAGE)
  install(TARGETS fdswave fdswave-chart RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${FDSWAVE_EXAMPLES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
elseif(FDSWAVE_MACOS_ZIP)
  include(cmake/macos_zip.cmake)
elseif(WIN32)
  # The zip: the converter, the chart command, the program to drop files on,
  # the manual, license and changelog, the examples (their tables with CR LF,
  # as fdswave.exe prints them) and the page.
  install(TARGETS fdswave fdswave-chart fdswave_drop RUNTIME DESTINATION .)
  install(FILES ${windows_texts} DESTINATION .)
  install(FILES ${windows_example_tables} DESTINATION examples)
  foreach(example ${FDSWAVE_EXAMPLES})
    if(NOT example MATCHES "[.]txt$")
      install(FILES ${example} DESTINATION examples)
    endif()
  endforeach()
  install(FILES ${FDSWAVE_PAGE_FILES} DESTINATION page)
else()
  install(TARGETS fdswave fdswave-chart RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_BINARY_DIR}/fdswave.1 ${PROJECT_BINARY_DIR}/fdswave-chart.1
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${posix_manual} DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${FDSWAVE_EXAMPLES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
endif()

set(CPACK_PACKAGE_VENDOR "${FDSWAVE_AUTHORS}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
if(NOT CPACK_GENERATOR)
  set(CPACK_GENERATOR ZIP)
endif()
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
if(WIN32 OR FDSWAVE_MACOS_ZIP)
  if(WIN32)
    set(CPACK_SYSTEM_NAME win64)
  else()
    set(CPACK_SYSTEM_NAME macos)
  endif()
  # Unpacked, everything lands in one folder of the zip's name. Explorer's
  # "Extract All" makes that folder itself, so the Windows zip holds none: a
  # folder inside would nest in it.
  if(NOT WIN32)
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  endif()
endif()
include(CPack)
