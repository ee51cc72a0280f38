#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs every test with CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
# The run command's flags: neither undoes the other's build.
bash scripts/build.sh -DNORVANE_WERROR=ON "$@"
cd "${NORVANE_BUILD_DIR:-build}"
ctest --output-on-failure --parallel "$(nproc)"
