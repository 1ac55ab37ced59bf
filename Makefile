# A thin front over CMake. `make` builds build/tictactoe-learner and build/tictactoe-lab,
# and `make run` builds them quietly, clears the screen and runs the learner, so that the
# program's screen is the first thing a newcomer sees; neither needs GoogleTest or Google
# Benchmark, so a build directory made by them leaves the tests out. `make test` turns the
# tests and benchmarks on, builds everything and runs every test. CMAKE_ARGS passes further
# options to CMake.
BUILD_DIR := build
JOBS := $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=
PREFIX ?= /usr/local
PROGRAMS := tictactoe-learner tictactoe-lab
# The make that CMake runs beneath this one says nothing of the folders it enters.
MAKEFLAGS += --no-print-directory

.PHONY: all run test install clean

all:
	@sh cmake/prerequisites.sh build
	@if [ ! -f $(BUILD_DIR)/CMakeCache.txt ] || [ -n "$(CMAKE_ARGS)" ]; then \
		cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release \
			-DTTT_BUILD_TESTS=OFF -DTTT_BUILD_BENCHMARKS=OFF $(CMAKE_ARGS); \
	fi
	cmake --build $(BUILD_DIR) -j $(JOBS) --target $(PROGRAMS)

# The build shows on a terminal one line of its progress, the share of it done, and its
# other messages go nowhere unless it fails, when its errors stand on the screen. The
# program writes at fixed places of the screen and never clears it, so the screen is
# cleared first, on a terminal.
run:
	@sh cmake/build_progress.sh "Building $(BUILD_DIR)/tictactoe-learner..." $(MAKE) all
	@if [ -t 1 ]; then printf '\033[H\033[2J'; fi
	@./$(BUILD_DIR)/tictactoe-learner

test:
	@sh cmake/prerequisites.sh test
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release \
		-DTTT_BUILD_TESTS=ON -DTTT_BUILD_BENCHMARKS=ON $(CMAKE_ARGS)
	cmake --build $(BUILD_DIR) -j $(JOBS)
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# Installs the programs, their manual pages and the bash completion under PREFIX. The
# prefix reaches the shell as a variable of its environment, one word whatever it holds.
export PREFIX
install: all
	cmake --build $(BUILD_DIR) -j $(JOBS) --target documentation
	cmake --install $(BUILD_DIR) --prefix "$$PREFIX"

clean:
	rm -rf $(BUILD_DIR) build-*
