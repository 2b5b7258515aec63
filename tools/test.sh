#!/usr/bin/env bash
# Configures, builds and runs the test suites in one build directory
# (after tools/deps.sh --test has installed what they need).
#   tools/test.sh [BUILD_DIR] [extra cmake arguments...]
# Long soaks and fuzz runs carry the ctest label "long" and are left out;
# CTEST_EXCLUDE names more labels to leave out (.ci/run runs the cases under a
# real X server, label "x11", on their own to check that none was skipped).
set -euo pipefail
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
cd "$(dirname "$0")/.."
build="${1:-build}"
shift || true
# Tests on, even in a folder first configured by the play command.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" -DBRINDLE_BUILD_TESTS=ON "$@"
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" -LE "long${CTEST_EXCLUDE:+|$CTEST_EXCLUDE}" ${CTEST_ARGS:-}
