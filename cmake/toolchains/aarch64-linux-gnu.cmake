# aarch64 Linux (Debian's arm64), cross-built with g++-aarch64-linux-gnu and
# run under qemu-aarch64 (debian-sysroot.cmake).
set(QUORVEL_CROSS_PREFIX aarch64-linux-gnu)
set(QUORVEL_CROSS_QEMU qemu-aarch64)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-sysroot.cmake)
