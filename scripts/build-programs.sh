# Sourced by the run command and the sample tree writer: one configuration of the one Release
# build (the compiler cache and every option alike), so that what one of them built the other does
# not build again, and the function that builds targets of it.
BUILD="${BUILD_DIR:-$ROOT/build}"

# Installs what is missing and configures the build.
configure_build() {
  bash "$ROOT/scripts/install-deps.sh"
  source "$ROOT/scripts/compiler-cache.sh"
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release "${CACHE_OPTIONS[@]}" >/dev/null
}

# The number of build steps that the targets given still need, by ninja's dry run. The build's globs
# (JUCE's modules are globbed with CONFIGURE_DEPENDS) are checked at every build, which a dry run
# takes for a change of build.ninja, and it stops there; a manifest that only includes build.ninja
# is produced by no step, so the dry run goes on to count the targets' own steps.
pending_steps() {
  local manifest steps
  manifest="$(mktemp)"
  printf 'include build.ninja\n' >"$manifest"
  steps="$(ninja -C "$BUILD" -f "$manifest" -n "$@" 2>/dev/null | grep -c '^\[' || true)"
  rm -f "$manifest"
  echo "${steps:-0}"
}

# Before a long build of the targets given, one line says so and roughly how long it takes.
announce_build() {
  local steps
  steps="$(pending_steps "$@")"
  if [ "${steps:-0}" -gt 50 ]; then
    # About twelve seconds of a processor a step, most of them JUCE's and the UI library's sources.
    local minutes=$(( steps * 12 / $(nproc) / 60 + 1 ))
    echo "Building $* in $BUILD: $steps steps, roughly $minutes minutes (less where the compiler cache holds them; later runs build only what changed)"
  fi
}

# Builds the targets given, after the line of announce_build.
build_targets() {
  announce_build "$@"
  cmake --build "$BUILD" -j "$(nproc)" --target "$@"
}

# The program-data folder by the XDG rules, as the programs take it: an absolute XDG_DATA_HOME,
# else the home (HOME when absolute, else the password database's) + /.local/share.
data_folder() {
  if [[ "${XDG_DATA_HOME:-}" == /* ]]; then
    echo "$XDG_DATA_HOME"
    return
  fi
  local home="${HOME:-}"
  if [[ "$home" != /* ]]; then
    home="$(getent passwd "$(id -u)" | cut -d: -f6)"
  fi
  echo "${home%/}/.local/share"
}
