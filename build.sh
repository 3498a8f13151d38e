#!/usr/bin/env bash
# Installs what is missing, builds, and then starts Corvalo (`run`) or runs every test (`test`).
set -euo pipefail

cd "$(dirname "$0")"
mode=${1:-run}

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-serialport-dev libqt6sql6-sqlite qt6-qpa-plugins libgl-dev
    libsqlite3-dev libcanberra-dev sound-theme-freedesktop
    poppler-utils
    qt6-httpserver-dev qt6-websockets-dev
    chromium chromium-driver python3-selenium fonts-dejavu-core
)

install_missing() {
    local missing=()
    for package in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q "${missing[@]}"
}

build() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja "$@"
    cmake --build "$dir"
}

case "$mode" in
run)
    install_missing
    build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    shift || true
    exec build/src/corvalo "$@"
    ;;
test)
    install_missing
    build build-test -DCMAKE_BUILD_TYPE=Debug -DCORVALO_SANITIZE=ON
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    ctest --test-dir build-test --output-on-failure -j2
    ;;
*)
    echo "usage: $0 [run|test]" >&2
    exit 2
    ;;
esac
