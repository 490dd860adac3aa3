#!/usr/bin/env bash
# Installs what is missing (Debian packages), then configures and builds
# everything into build/. Used by ./run and ./test.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each package and what it is for is listed in README.md.
packages=(
  build-essential cmake pkg-config
  libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-dejavu-extra xfonts-75dpi
  libpng-dev zlib1g-dev libjpeg62-turbo-dev libgif-dev libtiff-dev libwebp-dev libcrypt-dev
  libgtest-dev libgmock-dev libbenchmark-dev valgrind unzip
  binutils
  libarchive-dev
  xvfb xdotool x11-utils x11-xkb-utils imagemagick
  libwayland-dev wayland-protocols libxkbcommon-dev libdecor-0-0 libdecor-0-plugin-1-cairo weston
  dbus libsystemd-dev libglib2.0-bin gsettings-desktop-schemas xfconf libx11-dev libxrandr-dev libxext-dev
  sway swaybg grim dconf-gsettings-backend dconf-service feh
  clang libclang-rt-dev clang-format
  lintian man-db
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

build_dir=${1:-build}
shift || true
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B "$build_dir" "$@" >/dev/null
# TAMRIND_TARGETS names the targets to build (./run builds only the programs
# it starts); unset, everything is built, tests and benchmarks too.
targets=()
for t in ${TAMRIND_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$build_dir" -j"$jobs" "${targets[@]}"
