# 32-bit ARM Linux, hard float (Debian: g++-arm-linux-gnueabihf).
set(FDSWAVE_CROSS_TRIPLE arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(FDSWAVE_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
