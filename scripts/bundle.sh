#!/usr/bin/env bash
# The self-contained package for systems with glibc 2.31 or newer: built with Qt 5.15 inside a
# clean Debian 11 system (build/roots/bullseye-ARCH, made once and reused), written to
# build/bundle/org.qvprt.qvprt_VERSION_ARCH.deb.
#
#   scripts/bundle.sh [ARCH]     ARCH: this machine's (default), or arm64 through qemu-user-static
set -euo pipefail
cd "$(dirname "$0")/.."
arch=${1:-${ARCH:-$(dpkg --print-architecture)}}
root=(scripts/debian-root.sh)
start=$SECONDS

"${root[@]}" make bullseye "$arch" patchelf fcitx-frontend-qt5 fcitx5-frontend-qt5
"${root[@]}" run bullseye "$arch" env QVPRT_QT_MAJOR=5 /src/scripts/install-deps.sh
deb=$("${root[@]}" run bullseye "$arch" env ${JOBS:+JOBS=$JOBS} \
    ${QVPRT_BUNDLE_TESTS:+QVPRT_BUNDLE_TESTS=$QVPRT_BUNDLE_TESTS} /src/scripts/bundle-inside.sh | tail -n1)
mkdir -p build/bundle
rm -f build/bundle/*_"$arch".deb
cp "${QVPRT_ROOT:-build/roots/bullseye-$arch}$deb" build/bundle/
echo "bundle: build/bundle/$(basename "$deb") ($(du -h "build/bundle/$(basename "$deb")" | cut -f1)) in $((SECONDS - start)) s"
