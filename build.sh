#!/usr/bin/env bash
# Installs what is missing, builds, and then starts Corvalo (`run`, with the program's options
# after it, such as `run --demo`), builds everything and runs every test (`test`), or builds and
# checks the Debian package (`deb`).
set -euo pipefail

cd "$(dirname "$0")"
mode=${1:-run}

# What building and running needs.
packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-serialport-dev libqt6sql6-sqlite qt6-qpa-plugins libgl-dev
    libsqlite3-dev libcanberra-dev sound-theme-freedesktop libsystemd-dev
    qt6-httpserver-dev qt6-websockets-dev
)
# What the tests need besides: report text, the package checks, the include check, the
# browser, and a private PostgreSQL server with Qt's driver for the central link.
test_packages=(
    poppler-utils
    dpkg-dev file binutils lintian desktop-file-utils appstream sqlite3 systemd
    python3 chromium chromium-driver python3-selenium fonts-dejavu-core
    postgresql-15 libqt6sql6-psql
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

# Configures once; after that the build itself notices changes to the CMake files.
configure() {
    local dir=$1
    shift
    [ -f "$dir/build.ninja" ] || cmake -S . -B "$dir" -G Ninja "$@"
}

case "$mode" in
run)
    install_missing
    configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    # Only what running needs: the program, its database, the receiver simulator and the
    # command-line reports.
    cmake --build build --target corvalo installed-database corvalo-receiver-sim corvalo-report
    shift || true
    exec build/src/corvalo "$@"
    ;;
test)
    packages+=("${test_packages[@]}")
    install_missing
    # The tests include building and checking a package from this build.
    configure build-test -DCMAKE_BUILD_TYPE=Debug -DCORVALO_SANITIZE=ON -DCMAKE_INSTALL_PREFIX=/usr
    cmake --build build-test
    # Every test runs here: one whose PostgreSQL server or browser is missing fails instead of
    # skipping itself, as it does for a developer who runs it by hand.
    export CORVALO_REQUIRE_TEST_SERVICES=1
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    ctest --test-dir build-test --output-on-failure -j2
    ;;
deb)
    packages+=("${test_packages[@]}")
    install_missing
    configure build-deb -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
        -DCORVALO_BUILD_TESTS=OFF -DCORVALO_BUILD_BENCHMARKS=OFF
    cmake --build build-deb
    packaging/check-package.sh build-deb build-deb
    ;;
*)
    echo "usage: $0 [run [--demo] | test | deb]" >&2
    exit 2
    ;;
esac
