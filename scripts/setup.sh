#!/usr/bin/env bash
# Installs every Debian package the build needs. Safe to run again.
set -euo pipefail
PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config python3
  clang libclang-rt-14-dev lld
  libgtest-dev libgmock-dev libbenchmark-dev libssl-dev
  zlib1g-dev liblzo2-dev libogg-dev libvorbis-dev libopenal-dev libopus-dev
  libegl-dev libgl-dev libegl-mesa0 libgl1-mesa-dri libsdl2-dev libpng-dev libsquish-dev libbullet-dev
  librecast-dev
  # The desktop run: the game under a virtual X server, keys sent to its
  # window and the window grabbed from the server.
  xvfb xauth xdotool x11-apps libx11-dev
  # Only the script benchmark's comparison with Lua links it.
  liblua5.4-dev
  # Only the allocator benchmark links it, for its comparison with mimalloc.
  libmimalloc-dev
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq || true
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
