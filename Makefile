# A thin front over CMake. `make run` builds and starts the game; `make test` builds and
# runs every test; `make web` builds the web programs into build-web/. Each installs missing
# Debian packages first when run as root.
BUILD ?= build
WEB_BUILD ?= build-web
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: run test build bench web clean

run: build
	./$(BUILD)/brax3d $(ARGS)

build:
	tools/install-deps.sh run
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target brax3d

test:
	tools/install-deps.sh test
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRAX_TESTS=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench:
	tools/install-deps.sh bench
	cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DBRAX_BENCH=ON -DBRAX_TESTS=OFF
	cmake --build $(BUILD)-bench -j $(JOBS)
	bench/run.sh $(BUILD)-bench

# zlib and libpng are built from Debian's sources once, into $(WEB_BUILD)/deps, and kept.
# Debian's emscripten runs its tools on the system's node, which must find Debian's modules.
web: export NODE_PATH := /usr/share/nodejs$(if $(NODE_PATH),:$(NODE_PATH))
web:
	tools/install-deps.sh web
	tools/web-libs.sh $(WEB_BUILD)/deps
	emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DBRAX_TESTS=OFF \
		-DCMAKE_FIND_ROOT_PATH=$(abspath $(WEB_BUILD))/deps/prefix $(CMAKE_FLAGS)
	cmake --build $(WEB_BUILD) -j $(JOBS)

clean:
	rm -rf $(BUILD) $(BUILD)-bench $(WEB_BUILD)
