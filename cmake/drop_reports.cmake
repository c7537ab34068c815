# Writes the table of reports (man/reports.tsv) as a C++ header for the drop
# program: the reports with their fixes' texts (reports_join.cmake), whole, as
# one raw string that the program splits itself. The build makes it anew
# whenever the table changes.
#   cmake -DIN=man/reports.tsv -DOUT=drop_reports.hpp -P drop_reports.cmake
include(${CMAKE_CURRENT_LIST_DIR}/reports_join.cmake)
fdswave_reports_joined(${IN} table)
string(FIND "${table}" ")reports\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${IN} holds the raw string's end mark )reports\"")
endif()
file(WRITE ${OUT} "// Made from man/reports.tsv by the build: every report's meaning and fix.\n"
  "#pragma once\n"
  "namespace fdswave::drop {\n"
  "inline constexpr char REPORTS_TSV[] = R\"reports(${table})reports\";\n"
  "}\n")
