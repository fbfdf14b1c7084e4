# ppc64el Linux, 64-bit POWER little-endian, cross-built with
# g++-powerpc64le-linux-gnu and run under qemu-ppc64le (debian-sysroot.cmake).
set(QUORVEL_CROSS_PREFIX powerpc64le-linux-gnu)
set(QUORVEL_CROSS_QEMU qemu-ppc64le)
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(CMAKE_LIBRARY_ARCHITECTURE powerpc64le-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-sysroot.cmake)
