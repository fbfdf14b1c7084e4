# s390x Linux, 64-bit and big-endian: the one machine of the other byte order
# that Debian still builds for, cross-built with g++-s390x-linux-gnu and run
# under qemu-s390x (debian-sysroot.cmake).
set(QUORVEL_CROSS_PREFIX s390x-linux-gnu)
set(QUORVEL_CROSS_QEMU qemu-s390x)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_LIBRARY_ARCHITECTURE s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-sysroot.cmake)
