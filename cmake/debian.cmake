# The Debian package: the converter and the chart command, dynamically linked,
# hardened and stripped, with computed library dependencies, their compressed
# manual pages, and under
# /usr/share/doc/fdswave the copyright file, both changelogs, the user's
# manual (the README's manual parts for a POSIX system) and the examples, laid
# out under /usr. Two builds give the same bytes.
find_program(GZIP_PROGRAM gzip REQUIRED)
find_program(DPKG_PARSECHANGELOG dpkg-parsechangelog REQUIRED)
find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)

set(FDSWAVE_DEBIAN_MAINTAINER "The fdswave authors <fdswave@example.org>"
  CACHE STRING "Maintainer field of the Debian package: Name <address>")

# The package's version, its Debian revision and its time come from the newest
# entry of the Debian changelog; tests/version_test.sh holds that entry to
# project()'s version and release date.
function(fdswave_changelog_field field out)
  execute_process(COMMAND ${DPKG_PARSECHANGELOG} -l ${PROJECT_SOURCE_DIR}/packaging/changelog -S ${field}
    OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(${out} "${value}" PARENT_SCOPE)
endfunction()
fdswave_changelog_field(Version debian_version)
fdswave_changelog_field(Timestamp debian_timestamp)
string(REGEX MATCH "^(.*)-([^-]+)$" debian_match "${debian_version}")
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog: the newest entry is ${debian_version}, not ${PROJECT_VERSION}-REVISION")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CMAKE_MATCH_2})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog)

# Compiler and linker flags as Debian builds its packages, all hardening on.
# dpkg-buildflags maps the folder it runs in, the source folder, out of the
# debug information; the build folder is mapped too, since the build ID hashes
# that information before stripping and would otherwise differ between build
# folders.
function(fdswave_buildflags name out)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
      ${DPKG_BUILDFLAGS} --get ${name}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(${out} "${value}" PARENT_SCOPE)
endfunction()
fdswave_buildflags(CPPFLAGS debian_cppflags)
fdswave_buildflags(CXXFLAGS debian_cxxflags)
fdswave_buildflags(LDFLAGS debian_ldflags)
string(APPEND CMAKE_CXX_FLAGS
  " ${debian_cppflags} ${debian_cxxflags} -ffile-prefix-map=${PROJECT_BINARY_DIR}=build")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${debian_ldflags}")

# gzip -n: no name or time stamp in the compressed files.
function(fdswave_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${GZIP_PROGRAM} -9 -n -c ${source} > ${output}
    DEPENDS ${source} VERBATIM)
endfunction()
set(debian_docs ${PROJECT_BINARY_DIR}/debian-doc)
file(MAKE_DIRECTORY ${debian_docs})
fdswave_gzip(${PROJECT_BINARY_DIR}/fdswave.1 ${PROJECT_BINARY_DIR}/fdswave.1.gz)
fdswave_gzip(${PROJECT_BINARY_DIR}/fdswave-chart.1 ${PROJECT_BINARY_DIR}/fdswave-chart.1.gz)
fdswave_gzip(${PROJECT_SOURCE_DIR}/packaging/changelog ${debian_docs}/changelog.Debian.gz)
fdswave_gzip(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${debian_docs}/changelog.gz)
# The user's manual, not the developers' README.
fdswave_gzip(${posix_manual} ${debian_docs}/README.md.gz)
add_custom_target(debian_docs ALL
  DEPENDS ${PROJECT_BINARY_DIR}/fdswave.1.gz ${PROJECT_BINARY_DIR}/fdswave-chart.1.gz
    ${debian_docs}/changelog.Debian.gz
    ${debian_docs}/changelog.gz ${debian_docs}/README.md.gz)

# Stripped as Debian's own tools strip an executable: also without the
# compilers' .comment and the .note section.
foreach(target fdswave fdswave-chart)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_STRIP} --remove-section=.comment --remove-section=.note $<TARGET_FILE:${target}>
    VERBATIM)
endforeach()

install(TARGETS fdswave fdswave-chart RUNTIME DESTINATION bin)
install(FILES ${PROJECT_BINARY_DIR}/fdswave.1.gz ${PROJECT_BINARY_DIR}/fdswave-chart.1.gz
  DESTINATION share/man/man1)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${debian_docs}/changelog.Debian.gz
    ${debian_docs}/changelog.gz ${debian_docs}/README.md.gz
  DESTINATION share/doc/fdswave)
install(FILES ${FDSWAVE_EXAMPLES} DESTINATION share/doc/fdswave/examples)

# CPack stamps the archives and every file in them with SOURCE_DATE_EPOCH
# when it is set; cpack reads this file when it starts.
set(debian_cpack_config ${PROJECT_BINARY_DIR}/debian-cpack.cmake)
file(WRITE ${debian_cpack_config} "set(ENV{SOURCE_DATE_EPOCH} ${debian_timestamp})\n")
set(CPACK_PROJECT_CONFIG_FILE ${debian_cpack_config})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${FDSWAVE_DEBIAN_MAINTAINER}")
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
stopped.

fdswave-chart draws the file's samples and the 64 entries made of them as an
SVG image.")
