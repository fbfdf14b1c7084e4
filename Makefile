# Thin wrappers: set-up, configure, build, run or test.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 600

.PHONY: all setup configure build run test clean fuzz bench

all: build

setup:
	@scripts/setup

# The whole build, tests included, also in a build folder that make run began.
configure: setup
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DQUORVEL_TESTS=ON $(CMAKE_FLAGS) >/dev/null

build: configure
	@ninja -C $(BUILD_DIR)

test: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j $$(nproc)

# Only what running needs, installed and built: the program alone. A build
# folder that make run configures first leaves the tests out, so GoogleTest
# and the test tools need not be there; one that make test configured keeps
# its tests for the next make test.
RUN_TESTS_FLAG = $(if $(wildcard $(BUILD_DIR)/CMakeCache.txt),,-DQUORVEL_TESTS=OFF)

run:
	@scripts/setup run
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(RUN_TESTS_FLAG) $(CMAKE_FLAGS) >/dev/null
	@ninja -C $(BUILD_DIR) quorvel
	@$(BUILD_DIR)/quorvel

# Every fuzz/*_fuzz.cpp target at once, FUZZ_SECONDS each (CI gives them a
# minute). New inputs are kept in build-fuzz/corpus/<name>; the seeds in
# fuzz/corpus/<name> are only read.
fuzz: setup
	@scripts/run-fuzzers $(FUZZ_SECONDS) build-fuzz

# The whole suite, unit and end-to-end, on an AddressSanitizer and
# UndefinedBehaviorSanitizer build of its own: any report fails it.
SANITIZE_DIR ?= build-sanitize
SANITIZER_ENV = ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1 \
                UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

.PHONY: sanitize
sanitize:
	@$(SANITIZER_ENV) $(MAKE) --no-print-directory test BUILD_DIR=$(SANITIZE_DIR) \
	  CMAKE_FLAGS="$(CMAKE_FLAGS) -DQUORVEL_SANITIZE=ON"

# The benchmarks, in a Release build of their own: one table of figures,
# each with its target (bench/run_bench.py). Their setup adds the spreadsheet
# the command line races (gnumeric).
bench:
	@scripts/setup bench
	@cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_TESTS=OFF >/dev/null
	@ninja -C build-bench quorvel benchmarks
	@python3 bench/run_bench.py --build-dir build-bench

# The Debian package, from a Release build of its own, into build-package/,
# then Debian's own checker on it: any error or warning fails.
.PHONY: package
package:
	@scripts/setup package
	@cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_TESTS=OFF >/dev/null
	@ninja -C build-package quorvel man_page changelog
	@cd build-package && cpack -G DEB
	@lintian --fail-on error,warning build-package/quorvel_*.deb

# The second toolchain: clang with libc++, the program built whole and the
# unit tests run (cmake/toolchains/clang-libcxx.cmake).
LIBCXX_DIR ?= build-libcxx

.PHONY: test-libcxx
test-libcxx:
	@scripts/setup libcxx
	@cmake -S . -B $(LIBCXX_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	  --toolchain cmake/toolchains/clang-libcxx.cmake $(CMAKE_FLAGS) >/dev/null
	@ninja -C $(LIBCXX_DIR)
	@ctest --test-dir $(LIBCXX_DIR) --output-on-failure -j $$(nproc) -LE e2e

# Another Debian architecture: the whole program and the unit tests
# cross-built against a sysroot of that architecture's own packages in the
# build's folder (scripts/cross-sysroot), the tests run under its user-mode
# QEMU (cmake/toolchains/$(ARCH)-linux-gnu.cmake). The end-to-end journeys
# stay with the native build.
#   make test-cross ARCH=s390x     (CROSS_DIR=build-s390x unless given)
ARCH ?=
CROSS_DIR ?= build-$(ARCH)
CROSS_ARCHES = aarch64 i386 s390x ppc64el

.PHONY: test-cross
# -O2 without debug information: at -O2 GCC 12 still checks -Wrestrict (its
# -O3 gives false warnings inside std::string, which a -O3 Release build
# leaves out: CMakeLists.txt), and debug information is a third of the build.
test-cross:
	@case " $(CROSS_ARCHES) " in *" $(ARCH) "*) ;; \
	  *) echo "make test-cross: ARCH must be one of $(CROSS_ARCHES)" >&2; exit 2 ;; esac
	@scripts/setup $(ARCH)
	@scripts/cross-sysroot $(ARCH) $(CROSS_DIR)/sysroot
	@cmake -S . -B $(CROSS_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
	  --toolchain cmake/toolchains/$(ARCH)-linux-gnu.cmake -DQUORVEL_SYSROOT=$(abspath $(CROSS_DIR))/sysroot \
	  $(CMAKE_FLAGS) >/dev/null
	@ninja -C $(CROSS_DIR)
	@ctest --test-dir $(CROSS_DIR) --output-on-failure -j $$(nproc) -LE e2e

# The aarch64 leg under the name it has always had.
AARCH64_DIR ?= build-aarch64

.PHONY: test-aarch64
test-aarch64:
	@$(MAKE) --no-print-directory test-cross ARCH=aarch64 CROSS_DIR=$(AARCH64_DIR)

clean:
	rm -rf $(BUILD_DIR)
