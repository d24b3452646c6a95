#!/usr/bin/env bash
# Installs the Debian packages that kestrel and tallyup need to build and run, when they are
# missing, then builds the two programs into build/ (their manual pages are in docs/, installed
# with them). Safe to run again.
#
#   ./setup.sh                      what a user needs: the two programs
#   ./setup.sh --tests PACKAGE ...  also the packages the tests need, and every target: the
#                                   test command, run-tests.sh, lists them and calls this
#
# The build's parallelism is CMake's: CMAKE_BUILD_PARALLEL_LEVEL=2 ./setup.sh
set -euo pipefail
cd "$(dirname "$0")"

# What the two programs need to build and run: one package a line, in alphabetical order.
program_packages=(
  cmake
  g++
  libasound2-dev     # the sound card, through ALSA
  libcurl4-openssl-dev # the scoreboard's HTTP posts, through libcurl
  libhamlib-dev      # the radio: hamlib's headers, and the library opened when a radio is set
  libmosquitto-dev   # the station link: libmosquitto's headers, the library opened when a station is set
  libncurses-dev     # the terminal
  ninja-build
  nlohmann-json3-dev # the station link's JSON documents
  pkg-config
)

tests=no
wanted=("${program_packages[@]}")
case "${1:-}" in
  "") ;;
  --tests) tests=yes; shift; wanted+=("$@") ;;
  *) echo "usage: $0 [--tests PACKAGE ...]" >&2; exit 2 ;;
esac

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
fi

if [ "$tests" = yes ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTREL_TESTS=ON -DKESTREL_BENCH=ON >/dev/null
  cmake --build build
else
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTREL_TESTS=OFF -DKESTREL_BENCH=OFF >/dev/null
  cmake --build build --target kestrel tallyup
fi
