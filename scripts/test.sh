#!/usr/bin/env bash
# Sets up a fresh machine, builds everything with warnings as errors and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
build=${QUORVEX_BUILD_DIR:-build}
type=${QUORVEX_BUILD_TYPE:-RelWithDebInfo}
# Every option said outright: the play command configures the same folder
# with the tests off, and a cached choice must not leave nothing to run.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DQUORVEX_WERROR=ON \
  -DQUORVEX_TESTS=ON -DQUORVEX_BENCH=ON
cmake --build "$build"
"$build/content_check" content
"$build/layer_check" . tools/layer_check/layers.txt
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$(nproc)"
