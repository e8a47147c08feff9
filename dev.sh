#!/usr/bin/env bash
# Set-up, build and run for Vornel Manager on Debian 12.
#   ./dev.sh run              install what is missing, build, start the window
#   ./dev.sh test             install what is missing, build, run every test
#   ./dev.sh test --sanitize  the same with AddressSanitizer and UndefinedBehaviorSanitizer
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev libgtest-dev clang distcc python3 xvfb xauth)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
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

build() {  # build DIR [cmake options...]
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$(nproc)"
}

case "${1:-}" in
  run)
    install_missing
    build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
      echo "No display found: run it under xvfb-run, e.g. xvfb-run -a ./dev.sh run" >&2
      exit 1
    fi
    exec ./build/src/vornel-manager "${@:2}"
    ;;
  test)
    install_missing
    if [ "${2:-}" = "--sanitize" ]; then
      build build-sanitize -DCMAKE_BUILD_TYPE=Debug -DVORNEL_SANITIZE=ON
      export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
      (cd build-sanitize && ctest --output-on-failure -j 2)
    else
      build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
      (cd build && ctest --output-on-failure -j 2)
    fi
    ;;
  *)
    echo "usage: $0 run | test [--sanitize]" >&2
    exit 2
    ;;
esac
