#!/usr/bin/env bash
# Configures and builds into build/ (or $NORVANE_BUILD_DIR); extra arguments go to CMake.
# NORVANE_BUILD_TARGET builds one target only (the run command builds just the programs).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${NORVANE_BUILD_DIR:-build}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${NORVANE_BUILD_TYPE:-RelWithDebInfo}" "$@"
cmake --build "$build" --parallel "$(nproc)" ${NORVANE_BUILD_TARGET:+--target "$NORVANE_BUILD_TARGET"}
