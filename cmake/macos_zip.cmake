# The macOS zip, fdswave-VERSION-macos.zip: one folder holding fdswave and
# fdswave-chart as universal programs (this build's arm64 ones joined by
# llvm-lipo with the x86_64 ones of the build FDSWAVE_MACOS_X86_64_BUILD), their
# manual pages, the user's manual as plain text (README.txt), LICENSE.txt,
# FIRST-START.txt, which says how to release the programs from quarantine, the
# example files in examples/ and the page in page/ (of the web build
# FDSWAVE_WEB_BUILD).
find_program(FDSWAVE_LLVM_LIPO NAMES llvm-lipo-19 llvm-lipo REQUIRED)
if(NOT FDSWAVE_PANDOC)
  message(FATAL_ERROR "pandoc (package pandoc) makes the zip's manual and manual page: install it")
endif()
set(FDSWAVE_MACOS_X86_64_BUILD "" CACHE PATH "Build folder of the x86_64 macOS programs (preset macos-x86_64)")
if(NOT EXISTS "${FDSWAVE_MACOS_X86_64_BUILD}/fdswave" OR NOT EXISTS "${FDSWAVE_MACOS_X86_64_BUILD}/fdswave-chart")
  message(FATAL_ERROR "no x86_64 programs in FDSWAVE_MACOS_X86_64_BUILD (${FDSWAVE_MACOS_X86_64_BUILD}): "
    "build them first (cmake --workflow --preset macos-x86_64, as packaging/macos.sh does)")
endif()

set(zip_dir ${PROJECT_BINARY_DIR}/macos-zip)
set(universal_programs "")
foreach(program fdswave fdswave-chart)
  add_custom_command(OUTPUT ${zip_dir}/${program}
    COMMAND ${FDSWAVE_LLVM_LIPO} -create $<TARGET_FILE:${program}> ${FDSWAVE_MACOS_X86_64_BUILD}/${program}
      -output ${zip_dir}/${program}
    DEPENDS ${program} ${FDSWAVE_MACOS_X86_64_BUILD}/${program}
    VERBATIM)
  list(APPEND universal_programs ${zip_dir}/${program})
endforeach()

# The manual pages name the manual and the examples beside them.
fdswave_man_pages(${zip_dir} ".I README.txt\nbeside this page" . WITHOUT_WINDOWS)
configure_file(${PROJECT_SOURCE_DIR}/packaging/macos-first-start.txt ${zip_dir}/FIRST-START.txt @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${zip_dir}/LICENSE.txt COPYONLY)

# The user's manual for a POSIX system, as plain text, naming the license file
# as the zip holds it, with the page beside it and the part for a Mac.
fdswave_posix_manual(${zip_dir}/README.txt LICENSE.txt plain ON ${PROJECT_VERSION})
add_custom_target(macos_zip_files ALL DEPENDS ${universal_programs} ${zip_dir}/README.txt ${zip_dir}/fdswave.1)

install(PROGRAMS ${universal_programs} DESTINATION .)
install(FILES ${zip_dir}/fdswave.1 ${zip_dir}/fdswave-chart.1 ${zip_dir}/README.txt ${zip_dir}/LICENSE.txt
  ${zip_dir}/FIRST-START.txt DESTINATION .)
install(FILES ${FDSWAVE_EXAMPLES} DESTINATION examples)
install(FILES ${FDSWAVE_PAGE_FILES} DESTINATION page)
