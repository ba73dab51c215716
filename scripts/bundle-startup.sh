#!/usr/bin/env bash
# Start-up of the self-contained package beside this machine's native build, on one X server:
# process start to the main window's first paint, and `qvprt-cli --version`. The first-paint
# program (the window's main, stopped at its first paint) is built a second time inside the Debian
# 11 system, like the bundle, and run from the unpacked bundle, so that it loads the bundle's Qt,
# plugins and libraries exactly as `qvprt` does. Native and bundle take turns, ROUNDS times, so
# that whatever else the machine does weighs on both alike; the medians and their ratio follow.
#
#   scripts/bundle-startup.sh [ROUNDS]      default 5 (each round: 20 starts of the window and
#                                            50 of qvprt-cli for each build)
#
# Needs root (or sudo), the bundle (make bundle) and its Debian 11 system under build/roots/.
set -euo pipefail
self=$(readlink -f "$0")
cd "$(dirname "$self")/.."

# Inside the X server: native and bundle by turns, a line "BUILD BENCHMARK MS" for each result.
if [ "${1:-}" = --rounds ]; then
    for ((r = 0; r < $2; r++)); do
        for build in native bundle; do
            if [ $build = bundle ]; then
                export QVPRT_FIRST_PAINT=$3/bin/qvprt_first_paint QVPRT_CLI=$3/bin/qvprt-cli
            fi
            QVPRT_BENCH_PLATFORM=xcb build/release/bench/bench_startup --benchmark_format=csv \
                2>/dev/null | sed -n "s/^\"BM_\([A-Za-z]*\)[^,]*,[^,]*,\([0-9.]*\),.*/$build \1 \2/p"
        done
    done
    exit
fi
rounds=${1:-5}
arch=$(dpkg --print-architecture)
appid=org.qvprt.qvprt
rootdir=${QVPRT_ROOT:-build/roots/bullseye-$arch}
debs=(build/bundle/"${appid}"_*_"$arch".deb)
[ -f "${debs[0]}" ] || { echo "bundle-startup: no ${debs[0]}: make bundle first" >&2; exit 1; }

echo "bundle-startup: the native build (release)" >&2
cmake --preset release >/dev/null
cmake --build --preset release --target bench_startup >/dev/null

echo "bundle-startup: the first-paint program with the bundle's Qt, in Debian 11" >&2
rm -rf "$rootdir/build/startup"
mkdir -p "$rootdir/build/startup"
dpkg-deb -x "${debs[0]}" "$rootdir/build/startup"
scripts/debian-root.sh run bullseye "$arch" bash -c "
    cmake -S /src -B /build/first-paint -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVPRT_QT_MAJOR=5 \
        -DQVPRT_BUILD_TESTS=OFF -DQVPRT_BUILD_BENCH=ON >/dev/null &&
    cmake --build /build/first-paint --target qvprt_first_paint >/dev/null &&
    cp /build/first-paint/bench/qvprt_first_paint /build/startup/opt/apps/$appid/files/bin/ &&
    patchelf --set-rpath '\$ORIGIN/../lib' /build/startup/opt/apps/$appid/files/bin/qvprt_first_paint"
files=$(pwd)/$rootdir/build/startup/opt/apps/$appid/files

out=$(mktemp)
trap 'rm -f "$out"' EXIT
# A session bus, as a desktop has: without one, Qt 5 tries to start one at every start.
bus=()
command -v dbus-run-session >/dev/null && bus=(dbus-run-session --)
xvfb-run -a -s "-screen 0 1280x800x24" "${bus[@]}" "$self" --rounds "$rounds" "$files" >"$out" 2>/dev/null
[ "$(wc -l <"$out")" -eq $((rounds * 4)) ] ||
    { echo "bundle-startup: a run failed:" >&2; cat "$out" >&2; exit 1; }

# Median of the rounds' mean times (ms), per build and benchmark, then bundle / native.
sort -k2,2 -k1,1 -k3,3n "$out" | awk '
    { v[$1 " " $2] = v[$1 " " $2] " " $3 }
    END {
        split("StartToFirstPaint CliVersion", names, " ")
        for (i = 1; i <= 2; i++) {
            for (b = 1; b <= 2; b++) {
                build = b == 1 ? "native" : "bundle"
                n = split(v[build " " names[i]], t, " ")
                m[build] = n % 2 ? t[(n + 1) / 2] : (t[n / 2] + t[n / 2 + 1]) / 2
            }
            printf "%-18s native %7.2f ms   bundle %7.2f ms   bundle/native %.2f\n",
                names[i], m["native"], m["bundle"], m["bundle"] / m["native"]
        }
    }'
