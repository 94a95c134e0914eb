# The two commands of README.md: `make run` and `make test`. Each installs what is missing,
# configures, builds, then starts the game or runs the tests.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)

.PHONY: all deps configure build run test test-sanitize package bench clean

all: build

deps:
	@./tools/install-deps

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Only the game, its viewer and their data: the first run need not wait for the tests.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target zelvora_runnable
	$(BUILD)/bin/zelvora

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The tests again, built with address and undefined-behaviour sanitizers (CI runs this too).
$(ASAN_BUILD)/build.ninja: | deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZELVORA_SANITIZE=ON -DZELVORA_BUILD_BENCH=OFF

# Leaks inside system libraries below Qt (fontconfig, dbus, glib) are listed in tools/lsan.supp;
# our own code gets no suppressions.
test-sanitize: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -LE e2e

bench: build
	bench/run-all $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)

# The Debian source and binary packages, built by dpkg-buildpackage from debian/ in a copy of
# the tree: build/package/ (packaging/check-package runs the checks on them).
package: deps
	packaging/build-package $(BUILD)/package
