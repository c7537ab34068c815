# Writes the table of reports (man/reports.tsv) as a script for the page: the
# reports with their fixes' texts (reports_join.cmake), whole, in one
# JavaScript string, which the page splits itself.
#   cmake -DIN=man/reports.tsv -DOUT=reports.js -P web_reports.cmake
include(${CMAKE_CURRENT_LIST_DIR}/reports_join.cmake)
fdswave_reports_joined(${IN} table)
string(REPLACE "\\" "\\\\" table "${table}")
string(REPLACE "\"" "\\\"" table "${table}")
string(REPLACE "\r" "\\r" table "${table}")
string(REPLACE "\n" "\\n" table "${table}")
string(REPLACE "\t" "\\t" table "${table}")
file(WRITE ${OUT} "// Made from man/reports.tsv by the build: every report's meaning and fix.\n"
  "var FDSWAVE_REPORTS_TSV = \"${table}\";\n")
