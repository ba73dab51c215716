#!/usr/bin/env bash
# Tries the self-contained package as a user would, in clean Debian 11 and Debian 13 systems made
# with debootstrap (with nothing but xvfb and xauth added): apt-get install ./FILE.deb, then the
# installed programs: qvprt-cli --version, shared spreadsheet samples converted to .qvu files and
# printed to the simulated printer, byte for byte as this machine's native build writes them, the
# window under xvfb-run (a screenshot in build/bundle/), the desktop entry; then purge, and nothing
# of it may be left.
#
#   scripts/check-bundle.sh [ARCH] [SUITE...]     default: this machine's ARCH, bullseye trixie
#
# Needs root (or sudo) and the bundle (make bundle). The pristine systems are kept under
# build/roots/ and copied for each try.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
arch=${1:-${ARCH:-$(dpkg --print-architecture)}}
shift || true
suites=("$@")
[ ${#suites[@]} -gt 0 ] || suites=(bullseye trixie)
appid=org.qvprt.qvprt
samples=${QVPRT_SAMPLES:-$repo/../shared/samples}
sample_files=(csv-gbk-crlf-hanzi.csv xls-wps-cn-numbers.xls xlsx-excel-cn-blanks-decimals.xlsx
    ods-libreoffice-cn-text-cyrillic-sheet.ods)
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

fail() {
    echo "check-bundle: $*" >&2
    exit 1
}
debs=(build/bundle/"${appid}"_*_"$arch".deb)
[ -f "${debs[0]}" ] || fail "no build/bundle/${appid}_*_$arch.deb: make bundle first"
deb=$repo/${debs[0]}
version=$(dpkg-deb -f "$deb" Version)

# What the native build writes for the same inputs (this machine's qvprt-cli).
native=${QVPRT_NATIVE_CLI:-}
if [ -z "$native" ]; then
    for b in build/debug build/package build/release; do
        [ -x "$b/src/cli/qvprt-cli" ] && { native=$repo/$b/src/cli/qvprt-cli; break; }
    done
fi
if [ -z "$native" ]; then
    cmake --preset debug >/dev/null && cmake --build --preset debug --target qvprt-cli >/dev/null
    native=$repo/build/debug/src/cli/qvprt-cli
fi
expected=$(mktemp -d)
trap 'rm -rf "$expected"' EXIT
# Inputs: two lists written here, a comma text and a web page saved as .xls (the web page reader
# and libxml2 inside the bundle), and the shared samples where this machine has them.
mkdir -p "$expected/in"
printf '线号,起点,重复\r\nW001,X1:1,2\r\nW002,X1:2,\r\n' >"$expected/in/wires.csv"
printf '<html><head><meta charset="utf-8"></head><body><table><tr><td>007</td><td>BV&nbsp;1.5</td></tr><tr><td>008</td><td>线号</td></tr></table></body></html>' \
    >"$expected/in/export.xls"
inputs=("$expected/in/wires.csv" "$expected/in/export.xls")
if [ -d "$samples/spreadsheets" ]; then
    for s in "${sample_files[@]}"; do
        [ -f "$samples/spreadsheets/$s" ] || fail "no sample $samples/spreadsheets/$s (QVPRT_SAMPLES)"
        inputs+=("$samples/spreadsheets/$s")
    done
else
    echo "check-bundle: no shared samples at $samples; the two lists made here only" >&2
fi
for f in "${inputs[@]}"; do
    s=$(basename "$f")
    n=${s%.*}
    "$native" convert "$f" "$expected/$n.qvu" 2>/dev/null
    "$native" print "$expected/$n.qvu" --printer "sim:$expected/$n-printed" >/dev/null
done

# The screenshot: the window in its background colour, and the toolbar's labels drawn in it.
check_screen() {
    python3 - "$1" "$2" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
head = struct.unpack(">25I", data[:100])
header_size, width, height, bpl, ncolors = head[0], head[4], head[5], head[12], head[19]
pixels = data[header_size + ncolors * 12:]
def px(x, y):
    o = y * bpl + x * 4
    b, g, r = pixels[o], pixels[o + 1], pixels[o + 2]
    return r, g, b
window = (242, 243, 246)
# The window: the largest run of its colour on the screen.
count = sum(1 for y in range(0, height, 4) for x in range(0, width, 4) if px(x, y) == window)
share = count / ((height // 4) * (width // 4))
# The toolbar: the labels' strokes, grey on the window's colour, in the band below the icons.
dark = sum(1 for y in range(45, 65) for x in range(width) if sum(px(x, y)) < 450)
rows = []
for y in range(height):
    line = bytearray(b"\0")
    for x in range(width):
        line += bytes(px(x, y))
    rows.append(bytes(line))
png = b"\x89PNG\r\n\x1a\n"
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(b"".join(rows), 6)) + chunk(b"IEND", b"")
open(sys.argv[2], "wb").write(png)
print(f"window colour on {share:.0%} of the screen, {dark} dark pixels in the toolbar's labels")
sys.exit(0 if share > 0.3 and dark > 500 else 1)
PY
}

for suite in "${suites[@]}"; do
    start=$SECONDS
    pristine=$repo/build/roots/try-$suite-$arch
    try=$repo/build/roots/scratch-$suite-$arch
    QVPRT_ROOT=$pristine scripts/debian-root.sh make "$suite" "$arch" xvfb xauth
    # A fresh copy each time: what a failed try left behind never meets the next one.
    if findmnt -rn -o TARGET | grep -q "^$try/"; then fail "$try still has mounts"; fi
    "${sudo_cmd[@]}" rm -rf --one-file-system "$try"
    "${sudo_cmd[@]}" cp -a "$pristine" "$try"
    inside() { QVPRT_ROOT=$try scripts/debian-root.sh run "$suite" "$arch" "$@"; }
    # The packages, then every file outside the folders that live and log. Left out as well: the
    # font folders, where fontconfig writes .uuid files that outlive the fonts' own packages, and
    # the backups (/etc/group- ...) that adding a system user makes.
    snapshot() {
        inside sh -c "dpkg-query -W -f='\${binary:Package} \${db:Status-Abbrev}\n' | LC_ALL=C sort
            find / -xdev \\( -path /proc -o -path /sys -o -path /dev -o -path /run -o -path /tmp -o -path /src \
                -o -path /samples -o -path /var/cache -o -path /var/lib/apt -o -path /var/log \
                -o -path /var/lib/dpkg -o -path /var/tmp -o -path /root -o -path /usr/share/fonts \
                -o -path /usr/local/share/fonts \\) -prune -o -print | grep -v '^/etc/[a-z]*-\$' | LC_ALL=C sort"
    }
    snapshot >"$expected/before-$suite"
    "${sudo_cmd[@]}" install -d -m 755 "$try/var/tmp/qvprt"
    "${sudo_cmd[@]}" cp "$deb" "$try/var/tmp/qvprt/"
    "${sudo_cmd[@]}" cp "${inputs[@]}" "$try/var/tmp/qvprt/"

    echo "check-bundle: $suite $arch: apt-get install ./$(basename "$deb")"
    inside sh -c "cd /var/tmp/qvprt && apt-get -q -y install ./$(basename "$deb") >/var/tmp/qvprt/apt.log 2>&1" ||
        { tail -n 20 "$try/var/tmp/qvprt/apt.log" >&2; fail "$suite: apt-get install failed"; }

    got=$(inside qvprt-cli --version)
    [ "$got" = "qvprt-cli $version" ] || fail "$suite: qvprt-cli --version says '$got'"
    for f in "${inputs[@]}"; do
        s=$(basename "$f")
        n=${s%.*}
        inside sh -c "cd /var/tmp/qvprt && qvprt-cli convert $s $n.qvu 2>/dev/null &&
            qvprt-cli print $n.qvu --printer sim:$n-printed >/dev/null" ||
            fail "$suite: qvprt-cli could not convert and print $s"
        cmp "$expected/$n.qvu" "$try/var/tmp/qvprt/$n.qvu" || fail "$suite: $n.qvu differs from the native build's"
        cmp "$expected/$n-printed/job-1.bin" "$try/var/tmp/qvprt/$n-printed/job-1.bin" ||
            fail "$suite: the job printed from $n.qvu differs from the native build's"
    done
    echo "check-bundle: $suite: qvprt-cli $version; ${#inputs[@]} lists converted and printed as the native build does"

    # The C++ runtime: the system's wherever it suffices. Then a system with GCC 9's, which lacks
    # GLIBCXX_3.4.28 (Qt's): this system's made to lack it as well, the choice made again through
    # the package's trigger, and the programs run on the carried one; then back.
    link=/opt/apps/$appid/files/lib/libstdc++.so.6
    inside test ! -e "$link" || fail "$suite: the carried C++ runtime chosen over the system's"
    runtime=$(inside sh -c 'readlink -f /usr/lib/*/libstdc++.so.6')
    trigger() {
        inside sh -c "dpkg-trigger --no-await --by-package=libstdc++6 /usr/lib/*/libstdc++.so.6 &&
            dpkg --triggers-only --pending"
    }
    "${sudo_cmd[@]}" cp -a "$try$runtime" "$try$runtime.saved"
    "${sudo_cmd[@]}" perl -0777 -pi -e 's/GLIBCXX_3\.4\.28\0/GLIBCXX_3.4.2X\0/' "$try$runtime"
    ! inside qvprt-cli --version >/dev/null 2>&1 || fail "$suite: could not take GLIBCXX_3.4.28 away"
    trigger >/dev/null
    inside test -L "$link" || fail "$suite: the carried C++ runtime not chosen for an older system's"
    got=$(inside qvprt-cli --version)
    [ "$got" = "qvprt-cli $version" ] || fail "$suite: on an older C++ runtime qvprt-cli --version says '$got'"
    n=$(basename "${inputs[0]%.*}")
    inside sh -c "cd /var/tmp/qvprt && qvprt-cli convert $(basename "${inputs[0]}") old-$n.qvu 2>/dev/null" ||
        fail "$suite: on an older C++ runtime qvprt-cli could not convert $(basename "${inputs[0]}")"
    cmp "$expected/$n.qvu" "$try/var/tmp/qvprt/old-$n.qvu" || fail "$suite: on an older C++ runtime $n.qvu differs"
    "${sudo_cmd[@]}" mv "$try$runtime.saved" "$try$runtime"
    trigger >/dev/null
    inside test ! -e "$link" || fail "$suite: the carried C++ runtime kept after the system's came back"
    echo "check-bundle: $suite: the system's C++ runtime; the carried one where the system's lacks GLIBCXX_3.4.28"

    [ "$(inside readlink -f /usr/share/applications/$appid.desktop)" = \
        "/opt/apps/$appid/entries/applications/$appid.desktop" ] || fail "$suite: no menu entry"
    desktop-file-validate "$try/opt/apps/$appid/entries/applications/$appid.desktop" ||
        fail "$suite: desktop-file-validate refused the entry"
    inside test -f "/usr/share/icons/hicolor/48x48/apps/$appid.png" || fail "$suite: no icon"
    inside test -f /lib/udev/rules.d/60-qvprt-printer.rules || fail "$suite: no udev rule"
    inside test -f /usr/share/man/man1/qvprt-cli.1.gz || fail "$suite: no manual page"

    # The window under a bare X server inside; this machine's xdotool answers the start-up message
    # (no printer here) as a user would, through the server's abstract socket, which this machine
    # shares (-ac: without the cookie inside).
    display=90
    while grep -q "@/tmp/.X11-unix/X$display\$" /proc/net/unix || [ -e "/tmp/.X11-unix/X$display" ]; do
        display=$((display + 1))
    done
    inside sh -c "mkdir -p /tmp/fb /tmp/run && chmod 700 /tmp/run && export XDG_RUNTIME_DIR=/tmp/run &&
        xvfb-run -n $display -s '-screen 0 1280x1024x24 -fbdir /tmp/fb -ac' sh -c '
            qvprt >/var/tmp/qvprt/qvprt.log 2>&1 & p=\$!
            while [ ! -e /var/tmp/qvprt/stop ]; do sleep 0.2; done
            cp /tmp/fb/Xvfb_screen0 /var/tmp/qvprt/screen.xwd; kill \$p'" &
    shown=
    for _ in $(seq 150); do
        for w in $(DISPLAY=:$display xdotool search --onlyvisible --name '^QvprtTest\*?$' \
                   2>/dev/null); do
            size=$(DISPLAY=:$display xdotool getwindowgeometry "$w" | sed -n 's/^ *Geometry: //p')
            if [ "$size" = 1280x1024 ]; then
                shown=$w
            elif [ "${size%%x*}" -lt 640 ]; then
                # Only the start-up message takes Enter: in the main window it opens the grid's
                # cell editor.
                DISPLAY=:$display xdotool windowfocus --sync "$w" key Return 2>/dev/null || true
            fi
        done
        [ -n "$shown" ] && break
        sleep 0.2
    done
    [ -n "$shown" ] && sleep 2
    "${sudo_cmd[@]}" touch "$try/var/tmp/qvprt/stop"
    wait $! || true
    [ -n "$shown" ] || { cat "$try/var/tmp/qvprt/qvprt.log" >&2; fail "$suite: qvprt showed no window"; }
    mkdir -p build/bundle
    check_screen "$try/var/tmp/qvprt/screen.xwd" "build/bundle/screenshot-$suite-$arch.png" ||
        fail "$suite: the screenshot (build/bundle/screenshot-$suite-$arch.png) shows no window"

    inside sh -c "apt-get -q -y purge $appid >/dev/null 2>&1"
    # What the install pulled in goes too, as check-package.sh does it (apt's autoremove keeps
    # some of them).
    mapfile -t pulled < <(snapshot | awk 'NF == 2 && $2 == "ii" { print $1 }' |
        LC_ALL=C comm -13 <(awk 'NF == 2 && $2 == "ii" { print $1 }' "$expected/before-$suite") -)
    if [ ${#pulled[@]} -gt 0 ]; then
        inside apt-get -q -y purge "${pulled[@]}" >/dev/null 2>&1 || fail "$suite: could not purge ${pulled[*]}"
    fi
    "${sudo_cmd[@]}" rm -rf "$try/var/tmp/qvprt"
    snapshot >"$expected/after-$suite"
    # Only what is there now and was not before counts (dpkg takes away an empty /opt with us).
    left=$(LC_ALL=C comm -13 "$expected/before-$suite" "$expected/after-$suite")
    [ -z "$left" ] || fail "$suite: the purge left behind: $left"
    echo "check-bundle: $suite $arch passed in $((SECONDS - start)) s"
done
echo "check-bundle: passed"
