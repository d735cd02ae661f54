#!/usr/bin/env bash
# Installs what is missing, builds everything in Release and starts the conversion program.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$(pwd)"
BUILD="${BUILD_DIR:-$ROOT/build}"

bash scripts/install-deps.sh
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD" -j "$(nproc)"

PROGRAM="$BUILD/apps/patchmigrator/patchmigrator"
if [ -x "$PROGRAM" ]; then
  exec "$PROGRAM" "$@"
fi
echo "Built:"
find "$BUILD" -maxdepth 4 -type f -executable \( -name 'patchmigrator' -o -name 'updater' -o -name '*.so' -o -name '*_tests' -o -name 'bench_*' \) -printf '  %P\n' | sort
echo "The conversion program is not built yet."
