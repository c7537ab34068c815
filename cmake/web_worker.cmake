# Writes the page's worker as one script: the two modules, the runner and the
# worker's own code inside one function, `fdswaveWorker`, whose source text the
# page turns into the worker (a page opened from disk may start a worker from
# a Blob, not from a file beside it).
#   cmake "-DPARTS=fdswave.js;fdswave-chart.js;media.js;runner.js;sound.js;worker.js" -DOUT=converter.js -P web_worker.cmake
set(text "// Made by the build from the converter's and the chart command's modules,\n"
  "// the media library's bundle (mediabunny, MPL-2.0: see mediabunny-LICENSE.txt),\n"
  "// web/runner.js, web/sound.js and web/worker.js: the page's worker, as one function.\n"
  "function fdswaveWorker() {\n")
foreach(part IN LISTS PARTS)
  file(READ ${part} content)
  string(APPEND text "${content}\n")
endforeach()
string(APPEND text "}\n")
file(WRITE ${OUT} "${text}")
