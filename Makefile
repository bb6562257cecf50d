# Thin wrapper over CMake: `make run` starts the calculator, `make test` runs every test.
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps configure build run test test-native test-web web serve bench fuzz package clean

all: build

deps:
	@bash scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ] && [ -x $(BUILD)/gui/brantel-calc ]; then \
	  $(BUILD)/gui/brantel-calc; \
	else \
	  echo "No display found: starting the terminal companion instead."; \
	  $(BUILD)/cli/brantel-calc-cli; \
	fi

test: test-native test-web

test-native: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The page: the engine compiled to WebAssembly by Emscripten, with the
# page's files, in $(WEB_BUILD)/site. Emscripten's own tools need Debian's
# JavaScript parser (acorn), which the node on the path may not look for.
WEB_BUILD ?= build-web
WEB_ENV = NODE_PATH=/usr/share/nodejs
web: deps
	$(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRANTEL_WERROR=ON
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)

# The engine's tests under node, and the page in a headless browser.
test-web: web
	ctest --test-dir $(WEB_BUILD) --output-on-failure

# Serves the page on this machine only, and prints its address.
PORT ?= 8080
serve: web
	node web/serve.mjs $(WEB_BUILD)/site $(PORT)

# The Debian package, built in Release with profile-guided optimisation in
# its own folder: build-package/brantel-calc_<version>_amd64.deb
package: deps
	scripts/pgo-build build-package -DBRANTEL_TESTS=OFF
	cd build-package && cpack -G DEB

# Benchmarks build as the package does, in their own folder, and print their
# figures.
bench: deps
	scripts/pgo-build build-bench -DBRANTEL_BENCH=ON -DBRANTEL_TESTS=OFF
	build-bench/bench/engine_bench
	build-bench/bench/memory_bench doubling
	build-bench/bench/memory_bench long-name
	bench/memory-sessions build-bench
	build-bench/bench/preview_bench
	bench/vs-bc build-bench
	bench/instructions build-bench
	build-bench/bench/format_check 50
	build-bench/bench/console_bench
	build-bench/bench/console_bench --inspector
	build-bench/bench/console_bench --long
	build-bench/bench/console_bench --session
	build-bench/bench/console_bench --continue 1000000
	build-bench/bench/plot_bench
	bench/startup build-bench

# The engine's fuzzer for FUZZ_SECONDS (clang, ASan, UBSan).
FUZZ_SECONDS ?= 60
fuzz: deps
	scripts/fuzz $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(WEB_BUILD) build-bench build-fuzz build-package build-windows
