# Thin wrappers: set-up, configure, build, run or test.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=

.PHONY: all setup configure build run test clean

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

clean:
	rm -rf $(BUILD_DIR)
