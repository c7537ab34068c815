# The user's manual, MANUAL.md, is the one source of its other forms, which
# pandoc makes through the filter manual_form.lua: the manual for a POSIX
# system (the installed README.md, the macOS zip's README.txt), the Windows
# zip's README.txt (windows_zip_texts.cmake) and the list of reports of the
# manual page fdswave(1). pandoc (package pandoc) is asked for by these
# targets only.
find_program(FDSWAVE_PANDOC pandoc)
# Markdown as written: no typographic quotes, and the sections' anchors as
# GitHub makes them, which the manual's links use.
set(FDSWAVE_MANUAL_READER --from=markdown-smart+gfm_auto_identifiers)
set(FDSWAVE_MANUAL ${PROJECT_SOURCE_DIR}/MANUAL.md)
set(FDSWAVE_MANUAL_FILTER ${PROJECT_SOURCE_DIR}/cmake/manual_form.lua)

# OUT: the manual for a POSIX system, without what only Windows has, naming
# the license's file LICENSE_NAME; as Markdown (WRITER gfm, lines as in the
# source) or plain text (WRITER plain, within 80 columns); with the section on
# the page where PAGE is set (the zip that holds the page beside it); with
# the macOS zip's part, naming that zip by MACOS_VERSION, where it is given.
#   fdswave_posix_manual(OUT LICENSE_NAME WRITER [PAGE [MACOS_VERSION]])
function(fdswave_posix_manual out license_name writer)
  if(writer STREQUAL "gfm")
    set(layout --wrap=preserve)
  else()
    set(layout --columns=80)
  endif()
  if(ARGV3)
    list(APPEND layout -M page=yes)
  endif()
  if(ARGV4)
    list(APPEND layout -M macos=yes -M version=${ARGV4})
  endif()
  get_filename_component(out_dir ${out} DIRECTORY)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND ${FDSWAVE_PANDOC} ${FDSWAVE_MANUAL_READER} --to=${writer} ${layout}
      --lua-filter=${FDSWAVE_MANUAL_FILTER} -M form=posix -M license=${license_name}
      --output=${out} ${FDSWAVE_MANUAL}
    DEPENDS ${FDSWAVE_MANUAL} ${FDSWAVE_MANUAL_FILTER}
    VERBATIM)
endfunction()

# The manual pages in OUT_DIR: fdswave-chart.1 as man/fdswave-chart.1.in
# writes it; fdswave.1 with the manual's list of reports, which pandoc's man
# writer puts in place of the $body$ of man/fdswave.1.in. Both carry the
# version, the release date and the manual's place, MANUAL_PLACE (a line of
# man markup), and the examples' folder, DOC_DIR.
# With WITHOUT_WINDOWS (the macOS zip's), fdswave.1 leaves out its lines for
# Windows, marked in man/fdswave.1.in.
function(fdswave_man_pages out_dir manual_place doc_dir)
  set(FDSWAVE_MANUAL_PLACE "${manual_place}")
  set(FDSWAVE_DOC_DIR "${doc_dir}")
  file(READ ${PROJECT_SOURCE_DIR}/man/fdswave.1.in page)
  if(ARGV3 STREQUAL "WITHOUT_WINDOWS")
    string(REGEX REPLACE "\\.\\\\\" windows:[^\n]*\n.*\\.\\\\\" /windows\n" "" page "${page}")
    if(page MATCHES "cmd")
      message(FATAL_ERROR "man/fdswave.1.in: the lines for Windows are not all between its windows marks")
    endif()
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/fdswave.1.in)
  file(CONFIGURE OUTPUT ${out_dir}/fdswave.1.template CONTENT "${page}" @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/man/fdswave-chart.1.in ${out_dir}/fdswave-chart.1 @ONLY)
  add_custom_command(OUTPUT ${out_dir}/fdswave.1
    COMMAND ${FDSWAVE_PANDOC} ${FDSWAVE_MANUAL_READER} --to=man
      --lua-filter=${FDSWAVE_MANUAL_FILTER} -M form=reports
      --template=${out_dir}/fdswave.1.template --output=${out_dir}/fdswave.1 ${FDSWAVE_MANUAL}
    DEPENDS ${FDSWAVE_MANUAL} ${FDSWAVE_MANUAL_FILTER} ${out_dir}/fdswave.1.template
    VERBATIM)
endfunction()
