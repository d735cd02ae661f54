#!/usr/bin/env bash
# Installs what is missing, builds the programs in Release and starts the conversion program.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$(pwd)"
source scripts/build-programs.sh

configure_build
# The programs and what they load (the sample tree writer too, so that either script builds what
# the other needs); the test command builds the rest.
build_targets patchmigrator updater talvexsynthProcessor patchmigrator_updater patchmigrator_sample_tree

# The synthesizer's converter loads the processor library installed below the legacy root.
ENGINE_DIR="$(data_folder)/Brivant/KS4 Preset Updater"
mkdir -p "$ENGINE_DIR"
ln -sfn "$BUILD/processor/libtalvexsynthProcessor.so" "$ENGINE_DIR/libmigrengine.so"

exec "$BUILD/apps/patchmigrator/patchmigrator" "$@"
