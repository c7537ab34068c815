# The Debian source package (debian/rules sets FDSWAVE_DEBIAN_PACKAGE): CMake
# installs the programs and the examples, debhelper the other documents; its
# build runs the tests that need nothing beyond its Build-Depends
# (tests/CMakeLists.txt), and pandoc makes its manual and manual page.
if(NOT FDSWAVE_PANDOC)
  message(FATAL_ERROR "pandoc (package pandoc) makes the package's manual and manual page: install it")
endif()
install(TARGETS fdswave fdswave-chart RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${FDSWAVE_EXAMPLES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
