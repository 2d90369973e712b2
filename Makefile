# Two commands do all set-up on a fresh Debian 12 machine:
#   make demo   install packages, build, run the main job on bundled samples
#   make test   install packages, build (with sanitizers), run every test
JOBS   ?= $(shell nproc)
CMAKE  ?= cmake
TEST_BUILD  ?= build
DEMO_BUILD  ?= build-release

export QT_QPA_PLATFORM ?= offscreen

.PHONY: all deps test demo bench clean

all: demo

deps:
	bash scripts/deps

$(TEST_BUILD)/build.ninja: | deps
	$(CMAKE) -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSUITE_SANITIZE=ON -DSUITE_BENCH=OFF \
	  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g"

test: deps $(TEST_BUILD)/build.ninja
	$(CMAKE) --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 600

$(DEMO_BUILD)/build.ninja: | deps
	$(CMAKE) -S . -B $(DEMO_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DSUITE_TESTS=OFF

demo: deps $(DEMO_BUILD)/build.ninja
	$(CMAKE) --build $(DEMO_BUILD) -j $(JOBS)
	bash scripts/demo $(DEMO_BUILD)

bench: deps $(DEMO_BUILD)/build.ninja
	$(CMAKE) --build $(DEMO_BUILD) -j $(JOBS)
	for b in $(DEMO_BUILD)/bench/*; do [ -x "$$b" ] && "$$b" --benchmark_min_time=0.2; done

clean:
	rm -rf $(TEST_BUILD) $(DEMO_BUILD)
