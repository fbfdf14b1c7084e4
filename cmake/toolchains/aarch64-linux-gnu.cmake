# aarch64 Linux, cross-built on Debian with g++-aarch64-linux-gnu against the
# arm64 multiarch libraries (libgtest-dev:arm64, libncurses-dev:arm64,
# libmpfr-dev:arm64, libgmp-dev:arm64 in /usr/lib/aarch64-linux-gnu):
#   cmake -S . -B build-aarch64 -G Ninja --toolchain cmake/toolchains/aarch64-linux-gnu.cmake
# (`make test-aarch64` does this and runs the unit tests.)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# Libraries, headers and packages of the target only; programs (python3,
# gzip) of the build machine.
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)

# The binaries run under user-mode QEMU, test discovery included. Without
# -L, QEMU takes the program's own loader path, /lib/ld-linux-aarch64.so.1:
# the multiarch loader beside the multiarch libc. (The cross sysroot's
# loader with the multiarch libraries hangs in pthread_create.)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
