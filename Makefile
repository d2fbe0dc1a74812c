# The two commands: `make play` runs the game, `make test` runs every test.
PRESET ?= release
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc)

.PHONY: play test build configure deps demo asan clean

play: build
	@tools/play.sh $(BUILD_DIR)/bin/tovrik

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

configure: deps
	@test -f $(BUILD_DIR)/build.ninja || cmake --preset $(PRESET)

deps:
	@tools/install-deps.sh

demo: build
	$(BUILD_DIR)/bin/tovrik demo

# The leak report leaves out the OpenGL driver's own allocations (tools/lsan-gl-driver.supp).
asan:
	LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan-gl-driver.supp:print_suppressions=0 $(MAKE) test PRESET=asan

clean:
	rm -rf build
