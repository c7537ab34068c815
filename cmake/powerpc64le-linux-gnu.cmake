# 64-bit little-endian POWER Linux (Debian: g++-powerpc64le-linux-gnu).
set(FDSWAVE_CROSS_TRIPLE powerpc64le-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(FDSWAVE_QEMU qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
