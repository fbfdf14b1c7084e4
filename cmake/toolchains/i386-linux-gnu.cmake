# i386 Linux, 32 bits, cross-built with g++-i686-linux-gnu and run under
# qemu-i386 (debian-sysroot.cmake).
set(QUORVEL_CROSS_PREFIX i686-linux-gnu)
set(QUORVEL_CROSS_QEMU qemu-i386)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
# Floating point in SSE registers, each operation rounded to its own type:
# the x87 unit would keep a float or double expression in its wider
# registers and round it twice, so the same source would give other bits
# here than on every other machine.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/debian-sysroot.cmake)
