# clang with LLVM's libc++, the toolchain a macOS machine has: the program
# and its tests must need nothing of GCC's or of libstdc++'s own.
#   cmake -S . -B build-libcxx -G Ninja --toolchain cmake/toolchains/clang-libcxx.cmake
# (`make test-libcxx` does this.)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
# The C++ flags go on every C++ link line too.
set(CMAKE_CXX_FLAGS_INIT "-stdlib=libc++")

# Debian's GoogleTest and Google Benchmark are built against libstdc++, whose
# types a libc++ program cannot share: GoogleTest is built here from the
# sources libgtest-dev ships, and the micro-benchmarks are left out.
set(QUORVEL_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources, built with the program")
set(CMAKE_DISABLE_FIND_PACKAGE_benchmark TRUE)
