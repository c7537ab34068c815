# 64-bit x86 macOS (Intel), by Zig's compiler.
set(FDSWAVE_ZIG_TARGET x86_64-macos.11.0)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/zig-macos.cmake)
