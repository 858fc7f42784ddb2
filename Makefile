# The two commands of the README: `make run` and `make test`. Each installs what is missing,
# configures and builds its own tree.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
RELEASE_DIR ?= build/release
TEST_DIR ?= build/test
EXAMPLE ?= examples/dambreak/dambreak.zrcards

.PHONY: run test deps build build-test bench bench-check format clean

deps:
	bash scripts/install-deps

build: deps
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DZOR_BUILD_TESTS=OFF
	cmake --build $(RELEASE_DIR) -j $(JOBS)

run: build
	bash scripts/run-example $(RELEASE_DIR)/zor $(EXAMPLE)

build-test: deps
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOR_SANITIZE=ON \
	      -DZOR_BUILD_BENCH=OFF
	cmake --build $(TEST_DIR) -j $(JOBS)

# Tests run side by side and some ask for four threads: waiting threads sleep instead of
# spinning, so a small machine is not swamped by threads that only wait.
test: build-test
	cd $(TEST_DIR) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	    OMP_NUM_THREADS=2 OMP_WAIT_POLICY=passive ctest --output-on-failure -j $(JOBS)

bench: build
	@echo "Benchmarks are in $(RELEASE_DIR)/bench/"

# The benchmarks are not built in the sanitizer tree; CI builds them in the Release tree and
# runs each once, briefly, so they keep compiling and running.
bench-check: build
	bash scripts/run-benchmarks $(RELEASE_DIR)/bench

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
