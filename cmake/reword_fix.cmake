# Writes the table of reports (man/reports.tsv) with the fix of one report
# reworded on its one line of the table of fixes, as a contributor rewords
# one: for the test that a reworded fix is what the drop window shows (the
# drop program built from this copy).
#   cmake -DIN=man/reports.tsv -DOUT=reworded/reports.tsv -P reword_fix.cmake
set(report 63)
set(fix "Reworded for the drop window's test: ffmpeg -n -i input.wav -ac 1 -c:a pcm_s16le input-cycle.wav, then drop input-cycle.wav.")
file(READ ${IN} table)
# The report's row: its number, its line, its meaning, then the key of its fix.
if(NOT table MATCHES "\n${report}\t[^\t\n]*\t[^\t\n]*\t([^\t\n]+)\n")
  message(FATAL_ERROR "${IN} has no row of report ${report} with four cells")
endif()
set(key ${CMAKE_MATCH_1})
string(REGEX REPLACE "\n${key}\t[^\n]*" "\n${key}\t${fix}" reworded "${table}")
if(reworded STREQUAL table)
  message(FATAL_ERROR "${IN} has no fix ${key} in its table of fixes")
endif()
file(WRITE ${OUT} "${reworded}")
