#!/usr/bin/env bash
# Installs what is missing, builds everything in Release and runs every test, then runs each
# fuzz target for a bounded number of runs over its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$(pwd)"
BUILD="${BUILD_DIR:-$ROOT/build}"
FUZZ_BUILD="${FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
JOBS="${JOBS:-$(nproc)}"

bash scripts/install-deps.sh

source scripts/compiler-cache.sh

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release "${CACHE_OPTIONS[@]}"
cmake --build "$BUILD" -j "$JOBS"
# Tests that open windows run each on an X server of its own (testing/guitest/tools/run-on-own-display.sh).
(cd "$BUILD" && ctest --output-on-failure -j "$JOBS")

# The tests of the foundation, the converters and their readers of old files, the synthesis engine, the processor
# library (among them ten thousand whole and damaged state blobs), the UI library, the update manager and the two
# programs once more under AddressSanitizer and UndefinedBehaviorSanitizer; undefined behaviour fails the test that
# meets it. The programs' tests need the whole tree (converters, update manager, processor library), so every folder
# is configured (-U drops a component list that an earlier run left in the cache) and only these test executables
# (and what they start) are built.
SANITIZE_BUILD="${SANITIZE_BUILD_DIR:-$ROOT/build-sanitize}"
SANITIZE_TESTS=(foundation_tests juce_text_tests xml_check_tests basictools_tests conversion_streams_tests
  ziptool_tests conversion_tests engine_tests processor_core_tests processor_common_tests processor_mapper_tests
  processor_instrument_tests processor_tests processor_stress_tests presetfiles_tests ui_description_tests ui_midimap_tests ui_skin_tests ui_catalogue_tests ui_engine_tests ui_dialogs_tests
  ui_widgets_tests ui_presets_tests ui_behaviours_tests ui_library_tests updatemanager_tests apps_tests apps_gui_tests updater_tests)
cmake -S . -B "$SANITIZE_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -UBRIVANT_COMPONENTS -DBRIVANT_BUILD_BENCH=OFF \
  -DSANITIZE=ON "${CACHE_OPTIONS[@]}"
cmake --build "$SANITIZE_BUILD" -j "$JOBS" --target "${SANITIZE_TESTS[@]}"
(cd "$SANITIZE_BUILD" &&
  UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$ROOT/scripts/ubsan.supp${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}" \
  LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
  ctest --output-on-failure -j "$JOBS" -L "foundation|conversion|engine|processor|uilib|updatemanager|apps")

# The processor library under a host's threads, with ThreadSanitizer: the library and its stress
# test (states set and read on two threads while a third renders); any report fails the stage.
TSAN_BUILD="${TSAN_BUILD_DIR:-$ROOT/build-tsan}"
cmake -S . -B "$TSAN_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRIVANT_COMPONENTS="foundation;engine;processor" \
  -DBRIVANT_BUILD_BENCH=OFF -DSANITIZE_THREAD=ON "${CACHE_OPTIONS[@]}"
cmake --build "$TSAN_BUILD" -j "$JOBS" --target processor_stress_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "$TSAN_BUILD/processor/talvexsynthProcessor/processor_stress_tests"

# The fuzz targets under AddressSanitizer and UndefinedBehaviorSanitizer (float-to-integer
# conversions out of range included); each test stops at the first report that
# scripts/ubsan.supp does not pass over, as the sanitizer stage does.
CC=clang CXX=clang++ cmake -S . -B "$FUZZ_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRIVANT_FUZZ=ON "${CACHE_OPTIONS[@]}"
cmake --build "$FUZZ_BUILD" -j "$JOBS" --target fuzz_all
(cd "$FUZZ_BUILD" && ctest --output-on-failure -j "$JOBS")
