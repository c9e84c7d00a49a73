#!/usr/bin/env bash
# Sets up a fresh machine, builds the game and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
build=${QUORVEX_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEX_TESTS=OFF -DQUORVEX_BENCH=OFF
cmake --build "$build" --target quorvex
exec "$build/quorvex" "$@"
