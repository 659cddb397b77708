# A thin front over CMake. `make run` builds and starts the game; `make test` builds and
# runs every test; `make web` builds the page and the node program into build-web/, and
# `make web-run` serves the page on this machine; `make install PREFIX=DIR` installs the
# game under DIR; `make package` builds the Debian package. Each installs missing Debian
# packages first when run as root. On a machine without make, ./play.sh and ./test.sh
# install it and then run `make build` and `make test`.
BUILD ?= build
WEB_BUILD ?= build-web
WEB_PORT ?= 8000
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
# A build directory configured first for the game alone leaves the tests out, so that it
# needs none of their packages; one configured by `make test` keeps them.
FIRST_CONFIGURE = $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DBRAX_TESTS=OFF)

.PHONY: run test build install package bench bench-web web web-run clean

run: build
	./$(BUILD)/brax3d $(ARGS)

build:
	tools/install-deps.sh run
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(FIRST_CONFIGURE) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target brax3d

test:
	tools/install-deps.sh test
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRAX_TESTS=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

install: build
	cmake --build $(BUILD) -j $(JOBS) --target dist_files
	cmake --install $(BUILD) --prefix $(PREFIX)

# Built like Debian's own packages (dpkg-buildflags, all hardening on), in a build directory
# of its own.
BUILDFLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
package:
	tools/install-deps.sh package
	cmake -S . -B $(BUILD)-package -DCMAKE_BUILD_TYPE=Release -DBRAX_TESTS=OFF -DBRAX_DEBIAN=ON \
	    -DCMAKE_INSTALL_PREFIX=/usr \
	    -DCMAKE_CXX_FLAGS="$$($(BUILDFLAGS) CXXFLAGS) $$($(BUILDFLAGS) CPPFLAGS)" \
	    -DCMAKE_EXE_LINKER_FLAGS="$$($(BUILDFLAGS) LDFLAGS)" $(CMAKE_FLAGS)
	cmake --build $(BUILD)-package -j $(JOBS)
	cd $(BUILD)-package && cpack -G DEB
	@ls $(BUILD)-package/brax3d_*.deb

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

# The page's download, first picture and idle main thread, in headless Chromium.
bench-web: web
	node bench/web_page.mjs $(WEB_BUILD) $(WEB_BUILD)/bench-results

# The page, for this machine alone (127.0.0.1); Ctrl+C stops the server.
web-run: web
	@echo "brax3d: play at http://127.0.0.1:$(WEB_PORT)/ (Ctrl+C stops the server)"
	cd $(WEB_BUILD) && exec python3 -m http.server $(WEB_PORT) --bind 127.0.0.1

clean:
	rm -rf $(BUILD) $(BUILD)-bench $(BUILD)-package $(WEB_BUILD)
