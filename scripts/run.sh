#!/usr/bin/env bash
# Installs what is missing, builds everything in Release and starts the conversion program.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$(pwd)"
BUILD="${BUILD_DIR:-$ROOT/build}"

bash scripts/install-deps.sh
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD" -j "$(nproc)"

# The synthesizer's converter loads the processor library installed below the legacy root.
ENGINE_DIR="${XDG_DATA_HOME:-$HOME/.local/share}/Brivant/KS4 Preset Updater"
mkdir -p "$ENGINE_DIR"
ln -sfn "$BUILD/processor/libtalvexsynthProcessor.so" "$ENGINE_DIR/libmigrengine.so"

PROGRAM="$BUILD/apps/patchmigrator/patchmigrator"
if [ -x "$PROGRAM" ]; then
  exec "$PROGRAM" "$@"
fi
echo "Built:"
find "$BUILD" -maxdepth 4 -type f -executable \( -name 'patchmigrator' -o -name 'updater' -o -name '*.so' -o -name '*_tests' -o -name 'bench_*' \) -printf '  %P\n' | sort
echo "The conversion program is not built yet."
