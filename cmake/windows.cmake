# The Windows programs (preset windows): the resources that every program of
# the zip carries, the builds that only the tests under Wine use, the program
# that WAV files are dropped on, and the platform layer's unit tests.
# Every program of the zip carries the manifest (UTF-8 code page, long paths)
# and the version information, of the project's one version; `name` is the
# program's file name without .exe.
enable_language(RC)
function(fdswave_windows_resources target name description)
  set(FDSWAVE_PROGRAM_NAME ${name})
  set(FDSWAVE_PROGRAM_DESCRIPTION "${description}")
  configure_file(${PROJECT_SOURCE_DIR}/win/fdswave.manifest.in ${PROJECT_BINARY_DIR}/${name}.manifest @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/win/fdswave.rc.in ${PROJECT_BINARY_DIR}/${name}.rc @ONLY)
  target_sources(${target} PRIVATE ${PROJECT_BINARY_DIR}/${name}.rc)
endfunction()
fdswave_windows_resources(fdswave fdswave "${PROJECT_DESCRIPTION}")

# For the tests under Wine, which applies the manifest's UTF-8 setting even
# when it plays an older Windows: the converter without its resources, as
# every Windows before 10 version 1903 runs it (nomanifest/fdswave.exe), and
# a probe of the code page and of version information. Neither is installed.
add_executable(fdswave_nomanifest src/main.cpp ${FDSWAVE_ENTRY})
target_link_libraries(fdswave_nomanifest PRIVATE fdswave_core)
set_target_properties(fdswave_nomanifest PROPERTIES OUTPUT_NAME fdswave
  RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/nomanifest)
add_executable(windows_probe tests/windows/windows_probe.cpp)
target_link_libraries(windows_probe PRIVATE version)

# The program that WAV files are dropped on in Explorer: it runs the
# fdswave.exe beside it on each and saves the table only on success.
# A refusal there shows its meaning and fix from the table of reports, the
# one the README and the page show.
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/drop/drop_reports.hpp
  COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/man/reports.tsv
    -DOUT=${PROJECT_BINARY_DIR}/drop/drop_reports.hpp -P ${PROJECT_SOURCE_DIR}/cmake/drop_reports.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/man/reports.tsv ${PROJECT_SOURCE_DIR}/cmake/drop_reports.cmake
    ${PROJECT_SOURCE_DIR}/cmake/reports_join.cmake
  VERBATIM)
set(fdswave_drop_sources win/fdswave_drop.cpp win/drop_window.cpp win/drop_run.cpp
  win/drop_targets.cpp win/drop_messages.cpp win/drop_reading.cpp win/drop_paths.cpp)
add_executable(fdswave_drop ${fdswave_drop_sources} ${PROJECT_BINARY_DIR}/drop/drop_reports.hpp)
target_include_directories(fdswave_drop PRIVATE ${PROJECT_BINARY_DIR}/drop)
target_link_libraries(fdswave_drop PRIVATE fdswave_chart)
set_target_properties(fdswave_drop PROPERTIES OUTPUT_NAME fdswave-drop)
fdswave_windows_resources(fdswave_drop fdswave-drop "Converts the WAV files dropped on it with fdswave")
# For the test that a reworded fix reaches the window: the same program, built
# the same way from a copy of the table whose fix of one report is reworded
# (reworded/fdswave-drop.exe, beside that reworded/reports.tsv). Not installed.
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/reworded/reports.tsv
    ${PROJECT_BINARY_DIR}/reworded/drop_reports.hpp
  COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/man/reports.tsv
    -DOUT=${PROJECT_BINARY_DIR}/reworded/reports.tsv -P ${PROJECT_SOURCE_DIR}/cmake/reword_fix.cmake
  COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_BINARY_DIR}/reworded/reports.tsv
    -DOUT=${PROJECT_BINARY_DIR}/reworded/drop_reports.hpp -P ${PROJECT_SOURCE_DIR}/cmake/drop_reports.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/man/reports.tsv ${PROJECT_SOURCE_DIR}/cmake/reword_fix.cmake
    ${PROJECT_SOURCE_DIR}/cmake/drop_reports.cmake ${PROJECT_SOURCE_DIR}/cmake/reports_join.cmake
  VERBATIM)
add_executable(fdswave_drop_reworded ${fdswave_drop_sources} ${PROJECT_BINARY_DIR}/reworded/drop_reports.hpp
  ${PROJECT_BINARY_DIR}/fdswave-drop.rc)
target_include_directories(fdswave_drop_reworded PRIVATE ${PROJECT_BINARY_DIR}/reworded)
target_link_libraries(fdswave_drop_reworded PRIVATE fdswave_chart)
set_target_properties(fdswave_drop_reworded PROPERTIES OUTPUT_NAME fdswave-drop
  RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/reworded)

# The Windows platform layer's unit tests (platform_windows_tests.exe), which
# a test build pointed at this one runs under Wine. They are a project of
# their own, tests/windows/, built with the MinGW compiler of the posix
# thread model: GoogleTest (Debian's sources, package googletest) needs the
# std::mutex that the default one lacks. Not installed.
set(FDSWAVE_GOOGLETEST_SOURCES /usr/src/googletest CACHE PATH
  "GoogleTest's sources, for the Windows platform unit tests (not found: not built)")
find_program(FDSWAVE_MINGW_POSIX_CC x86_64-w64-mingw32-gcc-posix)
find_program(FDSWAVE_MINGW_POSIX_CXX x86_64-w64-mingw32-g++-posix)
if(EXISTS ${FDSWAVE_GOOGLETEST_SOURCES}/CMakeLists.txt AND FDSWAVE_MINGW_POSIX_CC
   AND FDSWAVE_MINGW_POSIX_CXX)
  include(ExternalProject)
  ExternalProject_Add(platform_windows_tests
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/tests/windows
    BINARY_DIR ${PROJECT_BINARY_DIR}/platform_windows_tests
    CMAKE_ARGS -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=x86_64
      -DCMAKE_C_COMPILER=${FDSWAVE_MINGW_POSIX_CC} -DCMAKE_CXX_COMPILER=${FDSWAVE_MINGW_POSIX_CXX}
      -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
      -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}
      -DCMAKE_RUNTIME_OUTPUT_DIRECTORY=${PROJECT_BINARY_DIR}
      -DFDSWAVE_SOURCE_DIR=${PROJECT_SOURCE_DIR} -DGOOGLETEST_SOURCES=${FDSWAVE_GOOGLETEST_SOURCES}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON)
endif()

fdswave_windows_resources(fdswave-chart fdswave-chart "Draws a WAV file and its wavetable as an SVG image")

if(MINGW)
  # The words of the command line as UTF-16 (wmain); no DLL beyond those
  # Windows ships.
  foreach(target fdswave fdswave_nomanifest windows_probe fdswave_drop fdswave_drop_reworded fdswave-chart)
    target_link_options(${target} PRIVATE -municode -static -s)
  endforeach()
endif()
