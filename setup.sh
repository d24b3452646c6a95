#!/usr/bin/env bash
# Installs the Debian packages the build needs when they are missing, then configures and
# builds both programs into build/. Safe to run again.
set -euo pipefail
cd "$(dirname "$0")"

# The radio through hamlib (and its rigctld for the tests), the sound card through ALSA, the
# CW keyer daemon, and trustedqsl, whose Cabrillo reader checks the logs we write.
packages=(cmake ninja-build g++ pkg-config libncurses-dev libgtest-dev libgmock-dev
          libbenchmark-dev tmux clang libclang-rt-14-dev
          libhamlib-dev libhamlib-utils libasound2-dev alsa-utils cwdaemon trustedqsl
          librsvg2-bin libcurl4-openssl-dev libexpat1-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
