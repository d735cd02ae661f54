#!/usr/bin/env bash
# Writes a sample legacy tree for trying the conversion program: presets of ten older products in
# the formats the converters read, and the current products' preset folders.
#   bash scripts/make-sample-legacy-tree.sh [--presets N] [--no-broken] [data folder]
# The data folder defaults to $XDG_DATA_HOME, else ~/.local/share (where the program looks).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${BUILD_DIR:-$(pwd)/build}"
TOOL="$BUILD/apps/patchmigrator/patchmigrator_sample_tree"

if [ ! -x "$TOOL" ]; then
  bash scripts/install-deps.sh
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release
  cmake --build "$BUILD" -j "$(nproc)" --target patchmigrator_sample_tree
fi
exec "$TOOL" "$@"
