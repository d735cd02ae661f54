#!/usr/bin/env bash
# Installs what is missing, builds the programs in Release and starts the conversion program.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$(pwd)"
BUILD="${BUILD_DIR:-$ROOT/build}"

bash scripts/install-deps.sh
source scripts/compiler-cache.sh
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release "${CACHE_OPTIONS[@]}"
# The programs and what they load; the test command builds the rest.
cmake --build "$BUILD" -j "$(nproc)" --target patchmigrator updater talvexsynthProcessor patchmigrator_updater

# The synthesizer's converter loads the processor library installed below the legacy root.
ENGINE_DIR="${XDG_DATA_HOME:-$HOME/.local/share}/Brivant/KS4 Preset Updater"
mkdir -p "$ENGINE_DIR"
ln -sfn "$BUILD/processor/libtalvexsynthProcessor.so" "$ENGINE_DIR/libmigrengine.so"

exec "$BUILD/apps/patchmigrator/patchmigrator" "$@"
