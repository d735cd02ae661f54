#!/usr/bin/env bash
# Writes a sample legacy tree for trying the conversion program: presets of ten older products in
# the formats the converters read, and the current products' preset folders.
#   bash scripts/make-sample-legacy-tree.sh [--presets N] [--no-broken] [data folder]
# The data folder defaults to $XDG_DATA_HOME when it is absolute, else ~/.local/share (where the
# program looks).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$(pwd)"
source scripts/build-programs.sh
TOOL="$BUILD/testing/patchmigrator_sample/patchmigrator_sample_tree"

# Configured and built as the run command does it: the programs too, so that it builds nothing again.
configure_build
build_targets patchmigrator updater talvexsynthProcessor patchmigrator_updater patchmigrator_sample_tree
exec "$TOOL" "$@"
