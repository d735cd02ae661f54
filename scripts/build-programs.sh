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

# Builds the targets given; before a long build, one line says so and roughly how long it takes.
build_targets() {
  local steps
  steps="$(cmake --build "$BUILD" --target "$@" -- -n 2>/dev/null | grep -c '^\[' || true)"
  if [ "${steps:-0}" -gt 50 ]; then
    # About twelve seconds of a processor a step, most of them JUCE's and the UI library's sources.
    local minutes=$(( steps * 12 / $(nproc) / 60 + 1 ))
    echo "Building $* in $BUILD: $steps steps, roughly $minutes minutes (less where the compiler cache holds them; later runs build only what changed)"
  fi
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
