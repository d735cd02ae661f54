#!/usr/bin/env bash
# The line that the run command and the sample tree writer print before a long build: on a tree
# configured afresh and on one configured a second time, it counts the programs' steps.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
TREE="$(mktemp -d)"
trap 'rm -rf "$TREE"' EXIT
export BUILD_DIR="$TREE/build"
source "$ROOT/scripts/build-programs.sh"

status=0
for configuration in "configured afresh" "configured again"; do
  configure_build
  line="$(announce_build patchmigrator updater)"
  if [[ ! "$line" =~ ^Building\ patchmigrator\ updater\ in\ $BUILD_DIR:\ ([0-9]+)\ steps,\ roughly\ [0-9]+\ minutes ]]; then
    echo "FAIL: a tree $configuration announces no long build, but \"$line\" ($(pending_steps patchmigrator updater) steps counted)"
    status=1
  elif [ "${BASH_REMATCH[1]}" -lt 300 ]; then
    echo "FAIL: a tree $configuration counts ${BASH_REMATCH[1]} steps for the programs, which take hundreds"
    status=1
  else
    echo "a tree $configuration: $line"
  fi
done
exit "$status"
