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
# it beside the license, and the manual pages: made of MANUAL.md by pandoc
# (cmake/manual.cmake). Without pandoc a plain build and install leave both
# out and say so; the Debian package's build needs it (Build-Depends).
include(cmake/manual.cmake)
set(FDSWAVE_DOC_DIR ${CMAKE_INSTALL_FULL_DOCDIR})
if(FDSWAVE_DEBIAN_PACKAGE)
  set(posix_manual_license copyright)
  if(NOT FDSWAVE_PANDOC)
    message(FATAL_ERROR "pandoc (package pandoc) makes the package's manual and manual page: install it")
  endif()
else()
  set(posix_manual_license LICENSE)
endif()
set(posix_manual ${PROJECT_BINARY_DIR}/manual/README.md)
fdswave_man_pages(${PROJECT_BINARY_DIR}
  ".I README.md\nin\n.I ${FDSWAVE_DOC_DIR}\n(compressed, in the Debian package)" ${FDSWAVE_DOC_DIR})
if(FDSWAVE_PANDOC)
  fdswave_posix_manual(${posix_manual} ${posix_manual_license} gfm)
  add_custom_target(posix_manual ALL DEPENDS ${posix_manual} ${PROJECT_BINARY_DIR}/fdswave.1)
elseif(NOT WIN32 AND NOT FDSWAVE_MACOS_ZIP)
  message(WARNING "pandoc is missing (package pandoc): the user's manual and the manual page fdswave.1, "
    "which it makes, are NOT built nor installed")
endif()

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
  install(FILES ${PROJECT_BINARY_DIR}/fdswave-chart.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  if(FDSWAVE_PANDOC)
    install(FILES ${PROJECT_BINARY_DIR}/fdswave.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${posix_manual} DESTINATION ${CMAKE_INSTALL_DOCDIR})
  endif()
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
