# 64-bit ARM Linux (Debian: g++-aarch64-linux-gnu).
set(FDSWAVE_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(FDSWAVE_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
