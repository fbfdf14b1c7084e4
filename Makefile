# Thin wrappers: set-up, configure, build, run or test.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 600

.PHONY: all setup configure build run test clean fuzz bench

all: build

setup:
	@scripts/setup

configure: setup
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS) >/dev/null

build: configure
	@ninja -C $(BUILD_DIR)

run: build
	@$(BUILD_DIR)/quorvel

test: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j $$(nproc)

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
package: setup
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

# Other architectures: the whole program and the unit tests cross-built, the
# tests run under user-mode QEMU (cmake/toolchains/). The end-to-end journeys
# stay with the native build. -O2 without debug information: GCC 12's -O3
# gives false -Wrestrict warnings inside std::string, and debug information
# is a third of the build.
CROSS_CONFIGURE = cmake -S . -B $(1) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  --toolchain cmake/toolchains/$(2)-linux-gnu.cmake
CROSS_BUILD_AND_TEST = ninja -C $(1) && ctest --test-dir $(1) --output-on-failure -j $$(nproc) -LE e2e

# aarch64 Linux, against Debian's arm64 multiarch libraries.
AARCH64_DIR ?= build-aarch64

.PHONY: test-aarch64
test-aarch64:
	@scripts/setup aarch64
	@$(call CROSS_CONFIGURE,$(AARCH64_DIR),aarch64) $(CMAKE_FLAGS) >/dev/null
	@$(call CROSS_BUILD_AND_TEST,$(AARCH64_DIR))

# i386 (32 bits), s390x (64 bits, big-endian) or ppc64el Linux, against a
# sysroot of that architecture's Debian packages in the build's own folder
# (scripts/cross-sysroot):
#   make test-cross ARCH=s390x     (CROSS_DIR=build-s390x unless given)
ARCH ?=
CROSS_DIR ?= build-$(ARCH)
CROSS_ARCHES = i386 s390x ppc64el

.PHONY: test-cross
test-cross:
	@case " $(CROSS_ARCHES) " in *" $(ARCH) "*) ;; \
	  *) echo "make test-cross: ARCH must be one of $(CROSS_ARCHES)" >&2; exit 2 ;; esac
	@scripts/setup $(ARCH)
	@scripts/cross-sysroot $(ARCH) $(CROSS_DIR)/sysroot
	@$(call CROSS_CONFIGURE,$(CROSS_DIR),$(ARCH)) -DQUORVEL_SYSROOT=$(abspath $(CROSS_DIR))/sysroot $(CMAKE_FLAGS) >/dev/null
	@$(call CROSS_BUILD_AND_TEST,$(CROSS_DIR))

clean:
	rm -rf $(BUILD_DIR)
