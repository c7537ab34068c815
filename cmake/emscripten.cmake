# The web preset's toolchain: Debian's Emscripten, named when it is missing.
set(FDSWAVE_EMSCRIPTEN_TOOLCHAIN /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
if(NOT EXISTS ${FDSWAVE_EMSCRIPTEN_TOOLCHAIN})
  message(FATAL_ERROR "The web preset builds with Debian's Emscripten, but its toolchain file "
    "${FDSWAVE_EMSCRIPTEN_TOOLCHAIN} is not there: install the package emscripten "
    "(sudo apt-get install emscripten).")
endif()
include(${FDSWAVE_EMSCRIPTEN_TOOLCHAIN})
