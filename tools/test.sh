#!/usr/bin/env bash
# Configures, builds and runs the test suites in one build directory.
#   tools/test.sh [BUILD_DIR] [extra cmake arguments...]
# Long soaks and fuzz runs carry the ctest label "long" and are left out.
set -euo pipefail
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
cd "$(dirname "$0")/.."
build="${1:-build}"
shift || true
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "$@"
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" -LE "long${CTEST_EXCLUDE:+|$CTEST_EXCLUDE}" ${CTEST_ARGS:-}
