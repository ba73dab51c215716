#!/usr/bin/env bash
# For CI on a fresh Debian 12 machine, as root: every test with Qt 5.15 in Debian 11, the
# self-contained package built there, and its tries in clean Debian 11 and 13 systems; each step's
# time on stdout. Installs debootstrap and the rest itself.
set -euo pipefail
cd "$(dirname "$0")/.."
export JOBS=${JOBS:-$(nproc)}
step() {
    local name=$1 start=$SECONDS
    shift
    "$@"
    echo "ci-older: $name took $((SECONDS - start)) s"
}
# This machine's own: xdotool, desktop-file-validate and the native qvprt-cli that check-bundle uses.
./scripts/install-deps.sh
# One Qt 5.15 build serves both: every test runs on the build that the bundle then packs.
step "the bundle, with every test run on its build in Debian 11" \
    env QVPRT_BUNDLE_TESTS=ON ./scripts/bundle.sh
step "the bundle's tries in Debian 11 and 13" ./scripts/check-bundle.sh
