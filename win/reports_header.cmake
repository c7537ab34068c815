# Writes the table of reports (man/reports.tsv) as a C++ header for the drop
# program: the table's text whole, in one string, which the program splits
# itself. The build makes it anew whenever the table changes.
#   cmake -DIN=man/reports.tsv -DOUT=drop_reports.hpp -P reports_header.cmake
file(READ ${IN} table)
string(REPLACE "\\" "\\\\" table "${table}")
string(REPLACE "\"" "\\\"" table "${table}")
string(REPLACE "\r" "\\r" table "${table}")
string(REPLACE "\n" "\\n\"\n    \"" table "${table}")
string(REPLACE "\t" "\\t" table "${table}")
file(WRITE ${OUT} "// Made from man/reports.tsv by the build: every report's meaning and fix.\n"
  "#pragma once\n"
  "namespace fdswave::drop {\n"
  "inline constexpr char REPORTS_TSV[] =\n    \"${table}\";\n"
  "}\n")
