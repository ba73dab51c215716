#!/usr/bin/env bash
# Builds the programs and the tests with Debian 11's GCC 10 and Qt 5.15 inside a clean Debian 11
# system (made once under build/roots/ by debian-root.sh) and runs every test there. The build
# folder stays inside that system, so a second run only builds what changed.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
root=(scripts/debian-root.sh)

time_step() {
    local name=$1 start=$SECONDS
    shift
    "$@"
    echo "test-qt5: $name took $((SECONDS - start)) s"
}
time_step "the Debian 11 system" "${root[@]}" make bullseye amd64
time_step "its packages" "${root[@]}" run bullseye amd64 env QVPRT_QT_MAJOR=5 /src/scripts/install-deps.sh
time_step "the build" "${root[@]}" run bullseye amd64 sh -ec "
    mkdir -p /build
    cmake -S /src -B /build/qt5 -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQVPRT_QT_MAJOR=5 \
        -DQVPRT_BUILD_BENCH=OFF >/build/qt5-configure.log || { cat /build/qt5-configure.log; exit 1; }
    nice -n 10 cmake --build /build/qt5 -j $jobs"
# Debian 11's ctest (3.18) has no --test-dir.
time_step "the tests" "${root[@]}" run bullseye amd64 sh -ec \
    "cd /build/qt5 && ctest -j $jobs --output-on-failure --timeout 300 --no-tests=error"
