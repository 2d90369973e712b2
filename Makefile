# Two commands do all set-up on a fresh Debian 12 machine:
#   make demo   install packages, build, run the main job on bundled samples
#   make test   install packages, build (with sanitizers), run every test;
#               then build the release tree as make demo ships it and run
#               the programs' desktop walks, the whole public drawing
#               set's judges and the tests of what only an optimised build
#               shows on it (label `release_road`)
JOBS   ?= $(shell nproc)
CMAKE  ?= cmake
TEST_BUILD  ?= build
DEMO_BUILD  ?= build-release
FUZZ_BUILD  ?= build-fuzz
FUZZ_TIME   ?= 60
# Optimisation of the fuzz tree: fuzzing wants -O1; CI only checks that every
# fuzz target still builds with clang, and does that unoptimised in a tree of
# its own (.ci/run), about half the compile time.
FUZZ_FLAGS  ?= -O1 -g
# Unity builds of the fuzz tree (cmake/BuildCost.cmake): ON as the other
# trees; CI's check, whose programs are built and linked but never run,
# passes WHOLE, which batches the archives that shared objects embed too.
FUZZ_UNITY  ?= ON

export QT_QPA_PLATFORM ?= offscreen

.PHONY: all deps test demo bench fuzz fuzz-build soak clean

all: demo

deps:
	bash scripts/deps

$(TEST_BUILD)/build.ninja: | deps
	$(CMAKE) -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSUITE_SANITIZE=ON -DSUITE_BENCH=OFF \
	  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1"

# The sanitizer tree runs every test but the programs walked on a desktop
# (label desktop_road): those walks are the release tree's, what users get,
# with the judges of the whole public drawing set (the sanitizer tree
# judges a quarter of it) and the tests of what only an optimised build
# shows (a compiler fault's probe and the code it broke, memory limits the
# sanitizers' allocator cannot measure), label release_road; so the
# two-core CI builds and runs every other test once. A walk waits on the screen more than it
# computes: the release run has four slots a core (cmake/Suite.cmake).
test: deps $(TEST_BUILD)/build.ninja $(DEMO_BUILD)/build.ninja
	$(CMAKE) --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 600 -LE desktop_road
	$(CMAKE) --build $(DEMO_BUILD) -j $(JOBS) --target all release_road_tests
	cd $(DEMO_BUILD) && ctest --output-on-failure -j $$((4 * $(JOBS))) --timeout 600 -L release_road

# The release tree: what make demo ships. Its tests are configured but only
# the release roads' executables are built, by make test (release_road_tests), so the
# demo builds no test executable. Reconfigured when this file changes, so a
# tree from before keeps up with these settings.
$(DEMO_BUILD)/build.ninja: Makefile | deps
	$(CMAKE) -S . -B $(DEMO_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DSUITE_TESTS=ON -DSUITE_TESTS_ON_DEMAND=ON

demo: deps $(DEMO_BUILD)/build.ninja
	$(CMAKE) --build $(DEMO_BUILD) -j $(JOBS)
	bash scripts/demo $(DEMO_BUILD)

bench: deps $(DEMO_BUILD)/build.ninja
	$(CMAKE) --build $(DEMO_BUILD) -j $(JOBS) --target all benchmarks
	# A benchmark that fails (or, as the ESICUP harness does, finds nothing to
	# measure) fails the run: a bench that measured nothing never passes.
	set -e; for b in $(DEMO_BUILD)/bench/*; do [ -x "$$b" ] || continue; "$$b" --benchmark_min_time=0.2; done
	python3 bench/readers_vs_ezdxf.py $(DEMO_BUILD) --grouping

# The nesting soak for longer: SOAK_COUNT jobs from seed SOAK_SEED in the test
# tree (make soak SOAK_SEED=1000 SOAK_COUNT=500); then the other seeded
# generators with many more seeds: the grid nester's jobs, the program forms
# and generated shops, the automatic unfold's shop parts (UNFOLD_SOAK_COUNT of
# them) and the fold engine's sheet-part families (their seeds moved by
# SOAK_SEED, twenty times their parts), and the drawing readers' rounding
# drawings of READERS_SOAK_SEEDS on every route; generated reports, unloader
# picks and round turrets, SOAK_COUNT from SOAK_SEED each.
SOAK_SEED  ?= 100
SOAK_COUNT ?= 200
UNFOLD_SOAK_COUNT ?= 2000
READERS_SOAK_SEEDS ?= 100-299
soak: deps $(TEST_BUILD)/build.ninja
	$(CMAKE) --build $(TEST_BUILD) -j $(JOBS) --target tessala_nest_soak packwise_job_tests_run host cadreader_probe import FormatBridge
	TESSALA_DATA_DIR=$(CURDIR)/nesting/tessala/data $(TEST_BUILD)/bin/tessala_nest_soak --seed $(SOAK_SEED) --count $(SOAK_COUNT)
	# The grid nester's generated jobs and geometry properties, SOAK_COUNT more seeds each.
	cd $(TEST_BUILD)/nesting/packwise && SUITE_SOURCE_DIR=$(CURDIR) PACKWISE_SOAK=$(SOAK_COUNT) \
	  ../../bin/packwise_job_tests --gtest_filter='*Generated*:*GeometryProperty*'
	# The run-time estimate's program forms and the scheduler's generated
	# shops, with many more seeds than make test gives them.
	$(CMAKE) --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && GCODE_FORMS_SEEDS=2000 SHOP_SEEDS=1000 ctest --output-on-failure -R '^(gcodelexer_tests|shopplanner_generated_shops_test)$$'
	# The unfold's generated shop parts, every stop saved and resumed.
	cd $(TEST_BUILD) && UNFOLD_GEN_FIRST=$(SOAK_SEED) UNFOLD_GEN_SEEDS=$(UNFOLD_SOAK_COUNT) \
	  ctest --output-on-failure -R '^sheetsolver_checking_unfold_test$$'
	# The fold engine's seeded sheet-part families.
	cd $(TEST_BUILD) && FOLD_PARTS_SEED=$(SOAK_SEED) FOLD_SOAK_FACTOR=20 ctest -R '^sheetsolver_fold_engine_test$$' --output-on-failure --timeout 3600
	# The drawing readers' rounding drawings on every route.
	LD_LIBRARY_PATH=$(abspath $(TEST_BUILD))/bin PYTHONPATH=$(CURDIR)/tools/testing /usr/bin/python3 \
	  apps/import/readers/tests/rounding_judge.py $(abspath $(TEST_BUILD))/bin/host \
	  $(abspath $(TEST_BUILD))/bin/cadreader_probe $(abspath $(TEST_BUILD))/bin/import \
	  $(abspath $(TEST_BUILD))/bin/FormatBridge $(abspath $(TEST_BUILD))/rounding-soak $(READERS_SOAK_SEEDS)
	# Generated report templates printed and read back, unloader picks and
	# round turrets: SOAK_COUNT cases from SOAK_SEED each.
	QT_QPA_PLATFORM=offscreen /usr/bin/python3 tools/host/tests/reports/report_print_check.py \
	  $(abspath $(TEST_BUILD))/bin/host $(CURDIR)/samples/reports/FD_ZentrovaVars.xml \
	  $(abspath $(TEST_BUILD))/report-print-soak $(SOAK_COUNT) $(SOAK_SEED)
	/usr/bin/python3 tooling/pickarm/tests/unloader_pick_check.py $(abspath $(TEST_BUILD))/bin/host \
	  $(abspath $(TEST_BUILD))/unloader-pick-soak $(SOAK_COUNT) $(SOAK_SEED)
	/usr/bin/python3 tooling/turretlayout/tests/turret_ring_check.py $(abspath $(TEST_BUILD))/bin/host $(SOAK_COUNT) $(SOAK_SEED)

# The fuzz targets with clang's libFuzzer, FUZZ_TIME seconds each
# (make fuzz FUZZ_TIME=3600 FUZZ_TARGETS="tsl nc" for a longer run of some).
$(FUZZ_BUILD)/build.ninja: | deps
	$(CMAKE) -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="$(FUZZ_FLAGS)" -DSUITE_SANITIZE=ON -DSUITE_FUZZ=ON \
	  -DSUITE_TESTS=OFF -DSUITE_BENCH=OFF -DSUITE_UNITY=$(FUZZ_UNITY)

fuzz: fuzz-build
	bash scripts/fuzz $(FUZZ_BUILD) $(FUZZ_TIME) $(FUZZ_TARGETS)

# The fuzz targets built, not run (CI: a fuzz build that breaks cannot land).
fuzz-build: deps $(FUZZ_BUILD)/build.ninja
	$(CMAKE) --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_all

clean:
	rm -rf $(TEST_BUILD) $(DEMO_BUILD) $(FUZZ_BUILD) build-fuzz-check
