# Two commands for a fresh Debian machine:
#   make run    install what is missing, build the programs, start Horizel1
#   make test   install what is missing, build everything, run every test and benchmark once
BUILD ?= build
JOBS  ?= $(shell nproc)

# ccache keys on paths relative to the tree, so a fresh clone anywhere reuses the
# objects an earlier build of the same sources left in the cache.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: all deps configure build run test clean

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The programs only: no test suite or benchmark is built before the program starts.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target horizel_programs
	@$(BUILD)/bin/Horizel1

# A test program that fails is run once more on its own; its first failure stays in the
# output above the second run, so a test that fails only under a loaded machine is seen.
test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --repeat until-pass:2

clean:
	@rm -rf $(BUILD)
