# 32-bit x86 Linux (Debian: g++-i686-linux-gnu).
set(FDSWAVE_CROSS_TRIPLE i686-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(FDSWAVE_QEMU qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
