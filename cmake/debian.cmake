# The Debian package: a dynamically linked, stripped executable with computed
# library dependencies, the compressed manual page, the copyright file and the
# compressed changelog, laid out under /usr.
find_program(GZIP_PROGRAM gzip REQUIRED)

# gzip -n: no name or time stamp, so the package is the same on every build.
function(fdswave_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${GZIP_PROGRAM} -9 -n -c ${source} > ${output}
    DEPENDS ${source} VERBATIM)
endfunction()
fdswave_gzip(${PROJECT_BINARY_DIR}/fdswave.1 ${PROJECT_BINARY_DIR}/fdswave.1.gz)
fdswave_gzip(${PROJECT_SOURCE_DIR}/packaging/changelog ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_target(debian_docs ALL
  DEPENDS ${PROJECT_BINARY_DIR}/fdswave.1.gz ${PROJECT_BINARY_DIR}/changelog.gz)

install(TARGETS fdswave RUNTIME DESTINATION bin)
install(FILES ${PROJECT_BINARY_DIR}/fdswave.1.gz DESTINATION share/man/man1)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${PROJECT_BINARY_DIR}/changelog.gz
  DESTINATION share/doc/fdswave)

# The package's version and its Debian revision come from the newest entry of
# the Debian changelog; tests/version_test.sh holds its upstream part to
# project()'s version.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog debian_entry LIMIT_COUNT 1)
if(NOT debian_entry MATCHES "^fdswave \\(${PROJECT_VERSION}-([^-)]+)\\) ")
  message(FATAL_ERROR "packaging/changelog: the newest entry is not ${PROJECT_VERSION}-REVISION: ${debian_entry}")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CMAKE_MATCH_1})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The fdswave authors <fdswave@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "convert a WAV file into a Famicom Disk System wavetable")
# The synopsis comes from the summary; CPack indents these lines and turns the
# empty one into the paragraph break.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "fdswave reads one cycle of a sound from a 16-bit mono PCM WAV file, takes 64
evenly spaced samples across it, keeps the six most significant bits of each
and prints the result as one @FM00 wavetable definition, as music-macro
compilers for the Famicom Disk System's wave channel read it.

Other chunks of the file (metadata, longer format chunks) are skipped; a file
that cannot be converted is reported with the checkpoint where the run
stopped.")
