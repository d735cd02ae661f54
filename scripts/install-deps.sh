#!/usr/bin/env bash
# Installs every build and test dependency from Debian's packages. Idempotent.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config clang libclang-rt-14-dev python3
  juce-modules-source
  libboost-dev libboost-filesystem-dev libboost-system-dev libboost-serialization-dev
  libpoco-dev libssl-dev openssl nginx-light curl
  librapidxml-dev libexpat1-dev
  libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev libspdlog-dev ccache
  libgif-dev
  libfreetype-dev libfontconfig1-dev libx11-dev libxext-dev libxrandr-dev libxinerama-dev
  libxcursor-dev libasound2-dev libgl-dev libxtst-dev libvorbis-dev libogg-dev
  xvfb xauth fonts-dejavu-core fonts-font-awesome sox zip unzip
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
