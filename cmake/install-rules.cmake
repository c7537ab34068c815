# What is installed where: the POSIX install (programs, manual pages, the
# user's manual, license and examples) here; the Debian package's part in
# debian.cmake; the zips' folders and the zips themselves in zips.cmake.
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

if(FDSWAVE_DEBIAN_PACKAGE)
  include(cmake/debian.cmake)
elseif(WIN32 OR FDSWAVE_MACOS_ZIP)
  include(cmake/zips.cmake)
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
