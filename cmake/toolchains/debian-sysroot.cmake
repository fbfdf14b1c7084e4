# The common part of the cross builds against a sysroot of Debian's own
# packages (aarch64-, i386-, s390x- and ppc64el-linux-gnu.cmake): the file
# that includes this one names
#   QUORVEL_CROSS_PREFIX   the cross compilers' prefix (s390x-linux-gnu)
#   QUORVEL_CROSS_QEMU     the user-mode QEMU that runs the binaries (qemu-s390x)
#   CMAKE_SYSTEM_PROCESSOR and CMAKE_LIBRARY_ARCHITECTURE (Debian's triplet)
# and the build is given the sysroot that scripts/cross-sysroot unpacked:
#   cmake -S . -B build-s390x -G Ninja --toolchain cmake/toolchains/s390x-linux-gnu.cmake \
#         -DQUORVEL_SYSROOT=$PWD/build-s390x/sysroot
# (`make test-cross ARCH=s390x` does all of it and runs the unit tests.)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${QUORVEL_CROSS_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${QUORVEL_CROSS_PREFIX}-g++)

# The compiler keeps its own C library and libstdc++ (the cross packages);
# the sysroot gives the libraries the program and its tests link. CMake's
# checks build projects of their own, which must see the sysroot too.
if(NOT QUORVEL_SYSROOT)
  message(FATAL_ERROR "QUORVEL_SYSROOT names no sysroot: make one with scripts/cross-sysroot")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUORVEL_SYSROOT)
set(CMAKE_FIND_ROOT_PATH ${QUORVEL_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(ENV{PKG_CONFIG_LIBDIR} ${QUORVEL_SYSROOT}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/pkgconfig:${QUORVEL_SYSROOT}/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${QUORVEL_SYSROOT})

# The sysroot's libraries name one another (libncursesw.so asks for -ltinfo,
# libmpfr needs libgmp): the linker looks for those in the sysroot as well.
set(QUORVEL_SYSROOT_LIBRARY_DIRS
    ${QUORVEL_SYSROOT}/lib/${CMAKE_LIBRARY_ARCHITECTURE} ${QUORVEL_SYSROOT}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE})
foreach(directory ${QUORVEL_SYSROOT_LIBRARY_DIRS})
  string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -L${directory} -Wl,-rpath-link,${directory}")
endforeach()

# The binaries run under user-mode QEMU, over the sysroot: its loader, C
# library and locales stand in for the host's wherever it has them.
set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORVEL_CROSS_QEMU} -L ${QUORVEL_SYSROOT})
