#!/usr/bin/env bash
# Runs the checks of .clang-tidy over src/ and tools/ with the compile commands
# of a build directory (default build/test); any finding fails.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
jobs=${JOBS:-$(nproc)}
# The build's options are GCC's; clang is told to let the ones it lacks pass.
run-clang-tidy -quiet -p "$build" -j "$jobs" -extra-arg=-Wno-unknown-warning-option \
  "$PWD/(src|tools)/" > "$build/clang-tidy.log" 2>&1 || { cat "$build/clang-tidy.log"; exit 1; }
if grep -E "(warning|error):" "$build/clang-tidy.log"; then exit 1; fi
echo "clang-tidy: no findings"
