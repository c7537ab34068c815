# The browser build (preset web, Emscripten): the converter's and the chart
# command's own sources linked as WebAssembly, and the page that runs them.
#
# - fdswave-node.js: the converter for Node, reading and writing the real file
#   system, so that the end-to-end suite runs it as it runs any build;
# - the page's modules, fdswave.js and fdswave-chart.js: one file each with the
#   WebAssembly inside (a page opened from disk cannot fetch a separate .wasm),
#   a factory that makes a fresh instance per run (a refusal ends the program
#   through exit), main called in the page's worker on the chosen file, which
#   WORKERFS reads where it is;
# - the page itself in page/ of the build folder, ready to open or upload: the
#   modules, the media library's bundle, web/runner.js, web/sound.js and
#   web/worker.js are its converter.js.
#
# The module's memory stops at 2 GiB: this Emscripten mishandles heap addresses
# past it, and a store that cannot be had is the converter's report 114.

# Emscripten's JavaScript optimizer needs the acorn parser that Debian ships
# for its own Node.js; another Node.js finds it only through NODE_PATH.
find_path(FDSWAVE_NODE_MODULES acorn PATHS /usr/share/nodejs /usr/lib/nodejs NO_DEFAULT_PATH
  NO_CMAKE_FIND_ROOT_PATH)
if(FDSWAVE_NODE_MODULES)
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${FDSWAVE_NODE_MODULES})
endif()

set(fdswave_web_memory -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=2GB)
set(fdswave_web_page_dir ${PROJECT_BINARY_DIR}/page)

# A link of the sources and libraries of target `of` under another name, with
# the given link options.
function(fdswave_web_link name of)
  get_target_property(sources ${of} SOURCES)
  get_target_property(libraries ${of} LINK_LIBRARIES)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${libraries})
  target_link_options(${name} PRIVATE ${fdswave_web_memory} ${ARGN})
endfunction()

fdswave_web_link(fdswave-node fdswave -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sSINGLE_FILE=1)

# EXPORT_NAME is the factory's global name in the page.
# IMPORTED_MEMORY: the worker may hand a new instance a memory that it has
# zeroed (web/runner.js says why), up to the heap's break that sbrk tells.
set(fdswave_web_module_options -sMODULARIZE=1 -sINVOKE_RUN=0 -sEXIT_RUNTIME=1 -sSINGLE_FILE=1
  -sIMPORTED_MEMORY=1
  -sFORCE_FILESYSTEM=1 -lworkerfs.js "-sEXPORTED_RUNTIME_METHODS=[callMain,FS]"
  -sENVIRONMENT=worker)
fdswave_web_link(fdswave-web fdswave ${fdswave_web_module_options} "-sEXPORTED_FUNCTIONS=[_main,_sbrk]"
  -sEXPORT_NAME=createFdswave)
# The chart module also gives the page's worker the reading's form directly
# (web/reading_export.cpp), of a file or of samples handed over.
fdswave_web_link(fdswave-chart-web fdswave-chart ${fdswave_web_module_options}
  "-sEXPORTED_FUNCTIONS=[_main,_sbrk,_malloc,_free,_fdswave_reading_of_file,_fdswave_reading_of_samples]"
  -sEXPORT_NAME=createFdswaveChart)
target_sources(fdswave-chart-web PRIVATE ${PROJECT_SOURCE_DIR}/web/reading_export.cpp)
set_target_properties(fdswave-web PROPERTIES OUTPUT_NAME fdswave
  RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/modules)
set_target_properties(fdswave-chart-web PROPERTIES OUTPUT_NAME fdswave-chart
  RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/modules)

# The page: its sources, its worker, and the table of reports as a script.
set(fdswave_web_page_files)
foreach(file style.css app.js one_cycle.js play.js)
  add_custom_command(OUTPUT ${fdswave_web_page_dir}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/${file} ${fdswave_web_page_dir}/${file}
    DEPENDS ${PROJECT_SOURCE_DIR}/web/${file})
  list(APPEND fdswave_web_page_files ${fdswave_web_page_dir}/${file})
endforeach()
# The media library that reads sound files (mediabunny, MPL-2.0), bundled
# into one classic script by esbuild: both pinned by web/package.json and its
# lock file, installed into the build folder by `npm ci`. Bundled, it runs in
# the worker that the page makes from converter.js, from disk as from a host.
find_program(FDSWAVE_NPM npm)
if(NOT FDSWAVE_NPM)
  set(FDSWAVE_NPM npm-is-missing)
endif()
set(fdswave_npm_dir ${PROJECT_BINARY_DIR}/npm)
file(MAKE_DIRECTORY ${fdswave_npm_dir})
add_custom_command(OUTPUT ${fdswave_npm_dir}/node_modules/.package-lock.json
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/package.json
    ${PROJECT_SOURCE_DIR}/web/package-lock.json ${fdswave_npm_dir}
  COMMAND ${FDSWAVE_NPM} ci --ignore-scripts --no-audit --no-fund --loglevel=error
  WORKING_DIRECTORY ${fdswave_npm_dir}
  DEPENDS ${PROJECT_SOURCE_DIR}/web/package.json ${PROJECT_SOURCE_DIR}/web/package-lock.json
  VERBATIM)
set(fdswave_media_js ${PROJECT_BINARY_DIR}/media/media.js)
add_custom_command(OUTPUT ${fdswave_media_js}
  COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=${fdswave_npm_dir}/node_modules
    ${fdswave_npm_dir}/node_modules/.bin/esbuild ${PROJECT_SOURCE_DIR}/web/media.js --bundle --format=iife
    --global-name=FdswaveMedia --minify --target=es2020 --legal-comments=eof --log-level=warning
    --outfile=${fdswave_media_js}
  DEPENDS ${PROJECT_SOURCE_DIR}/web/media.js ${fdswave_npm_dir}/node_modules/.package-lock.json
  VERBATIM)
# Its license, beside the page that holds it.
add_custom_command(OUTPUT ${fdswave_web_page_dir}/mediabunny-LICENSE.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${fdswave_npm_dir}/node_modules/mediabunny/LICENSE
    ${fdswave_web_page_dir}/mediabunny-LICENSE.txt
  DEPENDS ${fdswave_npm_dir}/node_modules/.package-lock.json)
list(APPEND fdswave_web_page_files ${fdswave_web_page_dir}/mediabunny-LICENSE.txt)
# The version that index.html names.
file(READ ${PROJECT_SOURCE_DIR}/web/package.json fdswave_web_package)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/package.json)
string(JSON MEDIABUNNY_VERSION GET "${fdswave_web_package}" devDependencies mediabunny)
set(worker_parts $<TARGET_FILE:fdswave-web> $<TARGET_FILE:fdswave-chart-web> ${fdswave_media_js}
  ${PROJECT_SOURCE_DIR}/web/runner.js ${PROJECT_SOURCE_DIR}/web/sound.js ${PROJECT_SOURCE_DIR}/web/worker.js)
add_custom_command(OUTPUT ${fdswave_web_page_dir}/converter.js
  COMMAND ${CMAKE_COMMAND} "-DPARTS=${worker_parts}" -DOUT=${fdswave_web_page_dir}/converter.js
    -P ${PROJECT_SOURCE_DIR}/cmake/web_worker.cmake
  DEPENDS ${worker_parts} fdswave-web fdswave-chart-web ${PROJECT_SOURCE_DIR}/cmake/web_worker.cmake
  VERBATIM)
list(APPEND fdswave_web_page_files ${fdswave_web_page_dir}/converter.js)
add_custom_command(OUTPUT ${fdswave_web_page_dir}/reports.js
  COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/man/reports.tsv
    -DOUT=${fdswave_web_page_dir}/reports.js -P ${PROJECT_SOURCE_DIR}/cmake/web_reports.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/man/reports.tsv ${PROJECT_SOURCE_DIR}/cmake/web_reports.cmake
    ${PROJECT_SOURCE_DIR}/cmake/reports_join.cmake)
list(APPEND fdswave_web_page_files ${fdswave_web_page_dir}/reports.js)
# index.html shows the version in its footer, and the media library's.
configure_file(${PROJECT_SOURCE_DIR}/web/index.html ${fdswave_web_page_dir}/index.html @ONLY)
list(APPEND fdswave_web_page_files ${fdswave_web_page_dir}/index.html)
add_custom_target(web-page ALL DEPENDS ${fdswave_web_page_files})
