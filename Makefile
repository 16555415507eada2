# Thin wrapper over the CMake presets, for the habits people bring.
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
DEMO_DIR ?= $(CURDIR)/build/demo

.PHONY: all release test test-fast dev asan demo install uninstall bench fuzz lint clean

all: release

# The install prefix is given at configure time too: the program names the example DELP.CFG
# installed under it.
release:
	cmake --preset release -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build --preset release -j $(JOBS)

dev:
	cmake --preset dev
	cmake --build --preset dev -j $(JOBS)

asan:
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)

# Every test, in the debug build, then under ASan and UBSan. tests/run_ctest.sh prints a progress
# line and, at the end, the failed tests' output and names; ctest's whole output is in
# build/dev/ctest.log and build/asan/ctest.log.
test: dev asan
	bash tests/run_ctest.sh dev
	bash tests/run_ctest.sh asan

# Every test but those labelled `slow` (over a second each: kills, memory limits, long passes;
# see tests/CMakeLists.txt), in the debug build: the quick check while working. `make test`
# still runs all of them.
test-fast: dev
	bash tests/run_ctest.sh dev -LE slow

# Runs the program on the bundled example capture in a scratch directory.
demo: release
	rm -rf $(DEMO_DIR) && mkdir -p $(DEMO_DIR)
	cp examples/* $(DEMO_DIR)/
	@if [ -t 0 ] && [ -t 1 ]; then \
	  echo "Running recipesort in $(DEMO_DIR): type SAMPLE.TXT at the prompt."; sleep 2; \
	  cd $(DEMO_DIR) && $(CURDIR)/build/release/app/recipesort; \
	else \
	  cd $(DEMO_DIR) && printf 'SAMPLE.TXT\n\n\n' | $(CURDIR)/build/release/app/recipesort; \
	fi
	@echo "Results are in $(DEMO_DIR):"; ls -l $(DEMO_DIR)

# Builds the release preset and measures whole runs on a generated mixed capture of 10,000,
# 100,000 and 1,000,000 lines and a generated Meal-Master archive of about 0.5, 5 and 50 MB
# (scratch files under build/bench). A measurement, not a test.
bench:
	bash bench/run_bench.sh

# Builds the fuzz preset (clang, libFuzzer) and runs each fuzz target for FUZZ_SECONDS seconds,
# seeded from examples/, the inputs in tests/fuzz/regressions, and the capture files under the
# directories in FUZZ_SEEDS (say, a folder of real captures; set it in the environment or on the
# command line). Prints the executions per target; findings go to build/fuzz/artifacts.
FUZZ_SECONDS ?= 60
FUZZ_SEEDS ?=
fuzz:
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	bash tests/fuzz/run_fuzzers.sh build/fuzz $(FUZZ_SECONDS) $(FUZZ_SEEDS)

# The folders' one-way dependencies, clang-format in check mode over every source, then clang-tidy
# over the program's sources.
LINT_SOURCES = $(shell git ls-files '*.cpp' '*.h')
TIDY_SOURCES = $(shell git ls-files 'app/*.cpp' 'platform/*.cpp' 'screen/*.cpp' 'console/*.cpp' 'common/*.cpp' 'sorter/*.cpp' 'convert/*.cpp' 'export/*.cpp')
lint:
	bash tests/layout/check_layers.sh
	clang-format --dry-run --Werror $(LINT_SOURCES)
	cmake --preset dev >/dev/null
	run-clang-tidy -quiet -j $(JOBS) -p build/dev $(TIDY_SOURCES) > build/clang-tidy.log 2>&1 \
	  || { grep -E -A3 'error:|warning:' build/clang-tidy.log; exit 1; }

install: release
	cmake --install build/release --prefix $(PREFIX)

# Removes what `make install` put under PREFIX: the program, its man page and the example
# DELP.CFG with its directory.
uninstall:
	rm -f $(PREFIX)/bin/recipesort $(PREFIX)/share/man/man1/recipesort.1 \
	  $(PREFIX)/share/recipesort/DELP.CFG
	rmdir $(PREFIX)/share/recipesort 2>/dev/null || true

clean:
	rm -rf build
