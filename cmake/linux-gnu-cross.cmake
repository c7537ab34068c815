# Cross-compiles for Linux on another processor with Debian's cross compilers
# (package g++-TRIPLE). A toolchain file of one processor sets
# FDSWAVE_CROSS_TRIPLE, CMAKE_SYSTEM_PROCESSOR and FDSWAVE_QEMU (the qemu-user
# program that runs its executables here) and includes this one.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${FDSWAVE_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${FDSWAVE_CROSS_TRIPLE}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${FDSWAVE_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Tests built for that processor (the unit tests) run under user-mode emulation
# (package qemu-user).
find_program(FDSWAVE_QEMU_PROGRAM ${FDSWAVE_QEMU})
if(FDSWAVE_QEMU_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${FDSWAVE_QEMU_PROGRAM})
endif()
