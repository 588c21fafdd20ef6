# Two commands for a new machine: `make run` and `make test`.
SHELL := /bin/bash
GEN := -G Ninja
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
SCALE ?= 1
DEMO ?= 0
PREFIX ?= /usr/local

.PHONY: all run test deps release fuzz bench sample install clean

all: release

deps:
	@tools/install-deps.sh

release:
	@cmake -S . -B build/release $(GEN) -DCMAKE_BUILD_TYPE=Release -DTH_TESTS=OFF >/dev/null
	@cmake --build build/release -j $(JOBS)

# Build, make the sample program directory once, start the hockey edition in it.
run: release
	@if [ ! -e build/run/TALHNDH.EXE ]; then tools/make-sample.sh build/release build/run 1 0; fi
	@cp -f build/release/src/screens/TALHNDH.EXE build/release/src/control/TALHND.EXE build/run/ 2>/dev/null || true
	@cd build/run && ./TALHNDH.EXE

sample: release
	@test -n "$(DIR)" || { echo "usage: make sample DIR=<path> [SCALE=<k>] [DEMO=1|dense]"; exit 2; }
	@tools/make-sample.sh build/release "$(DIR)" "$(SCALE)" "$(DEMO)"

# Sanitizer build, every test through CTest.
test: deps
	@cmake -S . -B build/test $(GEN) -DCMAKE_BUILD_TYPE=Debug -DTH_SANITIZE=ON >/dev/null
	@cmake --build build/test -j $(JOBS)
	@cd build/test && ctest --no-tests=error --output-on-failure -j $(JOBS)

fuzz: deps
	@cmake -S . -B build/fuzz $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DTH_FUZZ=ON -DTH_TESTS=OFF >/dev/null
	@cmake --build build/fuzz -j $(JOBS)
	@tools/run-fuzzers.sh build/fuzz $(FUZZ_SECONDS)

bench: deps
	@cmake -S . -B build/bench $(GEN) -DCMAKE_BUILD_TYPE=Release -DTH_TESTS=OFF -DTH_BENCH=ON >/dev/null
	@cmake --build build/bench -j $(JOBS)
	@tools/run-benchmarks.sh build/bench

install: release
	@cmake --install build/release --prefix "$(PREFIX)"

clean:
	rm -rf build
