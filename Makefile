# The two commands: `make play` runs the game, `make test` runs every test.
# JOBS sets the number of parallel build jobs (default: every core), e.g. `make play JOBS=4`.
PRESET ?= release
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc)
SHIPPING_DIR := build/shipping

.PHONY: play test build configure deps demo package asan clean

# Only what playing needs: the executable and the libraries it links (no tests, benchmarks or tools).
play: configure
	cmake --build $(BUILD_DIR) --target tovrik -j $(JOBS)
	@tools/play.sh $(BUILD_DIR)/bin/tovrik

# Everything, the Debian package included (its test unpacks and runs it).
test: build package
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

configure: deps
	@test -f $(BUILD_DIR)/build.ninja || cmake --preset $(PRESET)

deps:
	@tools/install-deps.sh

demo: configure
	cmake --build $(BUILD_DIR) --target tovrik -j $(JOBS)
	$(BUILD_DIR)/bin/tovrik demo

# A Debian package of the shipping configuration: $(SHIPPING_DIR)/tovrik_<version>_<arch>.deb, installable
# with `apt-get install ./tovrik_*.deb`.
package: deps
	@test -f $(SHIPPING_DIR)/build.ninja || cmake --preset shipping
	cmake --build $(SHIPPING_DIR) -j $(JOBS)
	cd $(SHIPPING_DIR) && cpack -G DEB

# The leak report leaves out the OpenGL driver's own allocations (tools/lsan-gl-driver.supp).
asan:
	LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan-gl-driver.supp:print_suppressions=0 $(MAKE) test PRESET=asan

clean:
	rm -rf build
