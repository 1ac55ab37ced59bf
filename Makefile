# A thin front over CMake: `make` builds build/tictactoe-learner, `make run` builds and
# runs it, `make test` builds and runs every test. CMAKE_ARGS passes options to CMake.
BUILD_DIR := build
JOBS := $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=

.PHONY: all run test clean

all:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS)
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: all
	./$(BUILD_DIR)/tictactoe-learner

test: all
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR) build-sanitize
