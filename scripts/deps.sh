#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the game need, when any is missing.
# Sourced by scripts/test and scripts/play; quick when everything is already there.
set -euo pipefail

TES_PACKAGES=(
  build-essential g++ cmake ninja-build pkg-config git ccache clang-format
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  librttr-dev rapidjson-dev libglm-dev
  libconcurrentqueue-dev libreaderwriterqueue-dev libstb-dev
  libsdl2-dev
  libx11-dev
  libvulkan-dev mesa-vulkan-drivers vulkan-validationlayers libshaderc-dev glslang-tools spirv-tools
  libopenal-dev
  libimgui-dev
  fonts-dejavu-core
  xvfb xauth
)

tes_missing_packages() {
  local p
  for p in "${TES_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      printf '%s\n' "$p"
    fi
  done
}

tes_install_deps() {
  local missing
  missing=$(tes_missing_packages)
  [ -z "$missing" ] && return 0
  echo "Installing missing packages:" $missing
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  # shellcheck disable=SC2086
  $sudo apt-get install -y -qq --no-install-recommends $missing
}
