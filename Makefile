# The two set-up commands are `make play` and `make test`; everything else builds on them.
BUILD      ?= build
ASAN_BUILD ?= build-asan
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
SECONDS    ?= 60
JOBS       ?= $(shell nproc)
CMAKE_FLAGS ?=

WEB_BUILD  ?= build-web

.PHONY: play test bench sanitize fuzz soak package deb-check deps configure build clean web web-serve web-check

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

play: build
	./$(BUILD)/tarnwick $(ARGS)

test: build
	@bash scripts/run-tests.sh $(BUILD)

# The sanitizer build is clang's, with the fuzzer's coverage hooks and without the precompiled
# headers (so a file that forgets an include fails here): the whole suite, then each fuzz target,
# linked from the same objects, for FUZZ_SECONDS from its seeds and kept crash inputs.
SANITIZE_CONFIG = -DCMAKE_BUILD_TYPE=Debug -DTW_SANITIZE=ON -DTW_BENCH=OFF -DTW_PCH=OFF \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
FUZZ_SECONDS ?= 10
# A folder configured with another compiler starts afresh: when CMake itself swaps the compiler it
# forgets the options given with the swap (the build would come out without the sanitizers).
define sanitize-configure
	@if [ -f $(ASAN_BUILD)/CMakeCache.txt ] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang++-14$$' $(ASAN_BUILD)/CMakeCache.txt; then \
	  echo "$(ASAN_BUILD) was configured with another compiler: configuring it afresh for clang-14"; \
	  rm -rf $(ASAN_BUILD)/CMakeCache.txt $(ASAN_BUILD)/CMakeFiles; fi
	@cmake -S . -B $(ASAN_BUILD) $(SANITIZE_CONFIG) $(CMAKE_FLAGS) > /dev/null
endef
sanitize: deps
	$(sanitize-configure)
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@bash scripts/run-tests.sh $(ASAN_BUILD)
	@bash scripts/fuzz.sh $(ASAN_BUILD) $(FUZZ_SECONDS)

bench: deps
	@cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) > /dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS) --target tarnwick_bench
	@bash scripts/with-display.sh ./$(BENCH_BUILD)/tarnwick_bench $(BENCH_ARGS)

# Each fuzz target for SECONDS, from its seed corpus in fuzz/corpus (clang-14 with libFuzzer).
fuzz: deps
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTW_FUZZ=ON -DTW_BENCH=OFF -DTW_WERROR=OFF \
	  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 $(CMAKE_FLAGS) > /dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@bash scripts/fuzz.sh $(FUZZ_BUILD) $(SECONDS)

# 100 seeded headless runs of the sanitized game; not part of CI (it takes a while).
soak: deps
	$(sanitize-configure)
	@cmake --build $(ASAN_BUILD) -j $(JOBS) --target tarnwick
	@bash scripts/soak.sh $(ASAN_BUILD) 100 6
# The Debian package of the release build (in $(BUILD)).
package: build
	@cd $(BUILD) && cpack -G DEB
# The package installed into a fresh Debian 12 root and started there (root, network to Debian's
# archive; not part of `make test` or CI).
deb-check: build
	@bash scripts/deb-check.sh $(BUILD)

# The browser build in $(WEB_BUILD): Debian's emscripten, with the libraries built from Debian's
# sources into a cache outside the clone (scripts/web-deps.sh; its first run takes ~5 minutes).
web: deps
	@BUILD=$(BUILD) WEB_BUILD=$(WEB_BUILD) JOBS=$(JOBS) bash scripts/web.sh build
# Serves it on http://127.0.0.1:8080/ (PORT=... for another port).
web-serve:
	@WEB_BUILD=$(WEB_BUILD) bash scripts/web.sh serve
# Builds it and plays it through in headless Chromium (screenshots in $(WEB_BUILD)/web-check).
web-check: deps
	@BUILD=$(BUILD) WEB_BUILD=$(WEB_BUILD) JOBS=$(JOBS) bash scripts/web.sh check

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD) $(WEB_BUILD)
