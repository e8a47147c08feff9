#!/usr/bin/env bash
# Set-up, build and run for Vornel Manager on Debian 12.
#   ./dev.sh run              install what is missing, build, start the window
#   ./dev.sh test             install what is missing, build, run every test
#   ./dev.sh test --sanitize  the same with AddressSanitizer and UndefinedBehaviorSanitizer
#   ./dev.sh fuzz [SECONDS]   build the readers' fuzz targets with clang, run each over its
#                             seed corpus, then fuzz each for SECONDS (default 30)
#   ./dev.sh windows          cross-compile vornel.exe and the core's tests for Windows
#                             with MinGW-w64 into build-windows/ (static runtime)
#   ./dev.sh windows test     the same, then run those tests under Wine in a throwaway
#                             WINEPREFIX, and check the sample's process file against
#                             the Linux build's
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev libgtest-dev clang distcc python3 xvfb xauth xdg-utils shared-mime-info)
# The fuzz targets need no Qt, only clang and its libFuzzer and sanitizer runtimes.
FUZZ_PACKAGES=(cmake ninja-build clang libclang-rt-14-dev)
# The Windows build: MinGW-w64 with POSIX threads, Wine to run it, GoogleTest from source.
WINDOWS_PACKAGES=(cmake ninja-build g++-mingw-w64-x86-64-posix wine wine64 googletest)

install_missing() {
  local missing=()
  for p in "$@"; do
    # Installed for two architectures, the status comes twice.
    [[ "$(dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null)" == *"install ok installed"* ]] || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages. Install them as root, then run this again:" >&2
    echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
}

build() {  # build DIR [cmake options...] [-- TARGET...]
  local dir=$1
  shift
  local options=() targets=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do options+=("$1"); shift; done
  [ $# -gt 0 ] && shift && targets=(--target "$@")
  cmake -S . -B "$dir" -G Ninja "${options[@]}" >/dev/null
  cmake --build "$dir" -j "$(nproc)" "${targets[@]}"
}

case "${1:-}" in
  run)
    install_missing "${PACKAGES[@]}"
    # The two installed programs, so cmake --install and cpack work after it; the
    # tests and benchmarks wait for ./dev.sh test.
    build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -- vornel-manager vornel
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
      echo "No display found: run it under xvfb-run, e.g. xvfb-run -a ./dev.sh run" >&2
      exit 1
    fi
    exec ./build/src/vornel-manager "${@:2}"
    ;;
  test)
    install_missing "${PACKAGES[@]}"
    if [ "${2:-}" = "--sanitize" ]; then
      build build-sanitize -DCMAKE_BUILD_TYPE=Debug -DVORNEL_SANITIZE=ON
      export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
      (cd build-sanitize && ctest --output-on-failure -j 2)
    else
      build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
      (cd build && ctest --output-on-failure -j 2)
    fi
    ;;
  fuzz)
    install_missing "${FUZZ_PACKAGES[@]}"
    CC=clang CXX=clang++ build build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNEL_FUZZ=ON
    tests/fuzz/run.sh build-fuzz/tests/fuzz "${2:-30}"
    ;;
  windows)
    install_missing "${WINDOWS_PACKAGES[@]}"
    build build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo
    if [ "${2:-}" = "test" ]; then
      # A fresh Wine prefix, removed with its server at the end.
      WINEPREFIX=$(mktemp -d /tmp/vornel-wine.XXXXXX)
      export WINEPREFIX WINEDEBUG=-all
      trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT
      # One server kept for every test (one that ends between two tests'
      # starts cuts the next one off), and the prefix made before them, so
      # that Wine's own services do not start holding a test's output open.
      wineserver -p
      wineboot --init >/dev/null 2>&1 || true
      (cd build-windows && ctest --output-on-failure -j 2)
    fi
    ;;
  *)
    echo "usage: $0 run | test [--sanitize] | fuzz [SECONDS] | windows [test]" >&2
    exit 2
    ;;
esac
