#!/usr/bin/env bash
# Second half of bundle.sh, run inside the Debian 11 system with the checkout at /src: builds the
# programs with Qt 5.15, lays them out as a UOS application under /opt/apps/APPID with the
# libraries a desktop may lack, and makes the .deb in /build/bundle/out. QVPRT_BUNDLE_TESTS=ON
# also builds the tests and runs them on the very build that is packed (CI does, to build once).
set -euo pipefail
appid=org.qvprt.qvprt
arch=$(dpkg --print-architecture)
triplet=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
build=/build/bundle-build
stage=/build/bundle/stage
out=/build/bundle/out
jobs=${JOBS:-$(nproc)}
tests=${QVPRT_BUNDLE_TESTS:-OFF}

mkdir -p "$build"
cmake -S /src -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVPRT_QT_MAJOR=5 \
    -DQVPRT_BUILD_TESTS="$tests" -DQVPRT_BUILD_BENCH=OFF >"$build.configure.log" ||
    { cat "$build.configure.log"; exit 1; }
nice -n 10 cmake --build "$build" -j "$jobs" >&2
if [ "$tests" = ON ]; then
    # Debian 11's ctest (3.18) has no --test-dir.
    (cd "$build" && ctest -j "$jobs" --output-on-failure --timeout 300 --no-tests=error) >&2
fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

rm -rf "$stage" "$out"
mkdir -p "$out"
cmake --install "$build" --prefix "$stage/install" --strip >/dev/null
root=$stage/root
app=$root/opt/apps/$appid
files=$app/files
mkdir -p "$files/bin" "$files/lib" "$files/plugins" "$app/entries/applications" \
    "$root/usr/bin" "$root/usr/share/applications" "$root/usr/share/man/man1" \
    "$root/lib/udev/rules.d" "$root/usr/share/doc/$appid"
cp "$stage/install/bin/qvprt" "$stage/install/bin/qvprt-cli" "$files/bin/"

# The plugins the window loads: the X11 platform, SVG icons and images, and the input methods:
# Qt's own and fcitx 4 and 5, which most Chinese desktops type with. An input method's plugin must
# be built against the Qt it loads into (it uses Qt's private API), so the system's own, made for
# the system's Qt, would not load into ours. No GL integration: the window paints without OpenGL,
# and Qt 5's X11 platform would load one at start, and with it the system's whole GL driver (Mesa
# and LLVM), which took a third of the start-up.
qt_plugins=/usr/lib/$triplet/qt5/plugins
# The offscreen platform: qvprt-cli pdf paints without a display.
for p in platforms/libqxcb.so platforms/libqoffscreen.so imageformats/libqsvg.so \
    iconengines/libqsvgicon.so platforminputcontexts/libcomposeplatforminputcontextplugin.so \
    platforminputcontexts/libibusplatforminputcontextplugin.so \
    platforminputcontexts/libfcitxplatforminputcontextplugin.so \
    platforminputcontexts/libfcitx5platforminputcontextplugin.so; do
    mkdir -p "$files/plugins/$(dirname "$p")"
    cp "$qt_plugins/$p" "$files/plugins/$p"
done
# Qt's own Chinese texts (the standard buttons of its dialogs); Debian 11 has only qt_zh_CN.
mkdir -p "$files/translations"
for qm in /usr/share/qt5/translations/qt_zh_CN.qm /usr/share/qt5/translations/qtbase_zh_CN.qm; do
    if [ -e "$qm" ]; then cp "$qm" "$files/translations/"; fi
done
[ -n "$(ls "$files/translations")" ] || { echo "no Qt translation for zh_CN" >&2; exit 1; }
printf '[Paths]\nPrefix = ..\nPlugins = plugins\nTranslations = translations\n' >"$files/bin/qt.conf"

# What stays with the system: the C library, the C++ runtime (see below), and the X11, xcb, GL,
# font and GLib libraries of every desktop, with what they pull in. The Depends names them.
system_lib='^(ld-linux.*|linux-vdso.*|libc|libm|libdl|libpthread|librt|libresolv|libutil|libstdc\+\+|libgcc_s|libX11|libXau|libXdmcp|libXext|libXrender|libXi|libxcb.*|libxkbcommon.*|libGL|libGLX|libGLdispatch|libEGL|libOpenGL|libfontconfig|libfreetype|libharfbuzz|libgraphite2|libpng16|libexpat|libz|libbz2|liblzma|libzstd|liblz4|libglib-2\.0|libgobject-2\.0|libgio-2\.0|libgmodule-2\.0|libgthread-2\.0|libpcre|libffi|libmount|libblkid|libselinux|libuuid|libdbus-1|libudev|libsystemd|libbsd|libmd|libcap|libgcrypt|libgpg-error|libgnutls|libnettle|libhogweed|libgmp|libp11-kit|libtasn1|libidn2|libunistring|libbrotli.*)\.so'
bundle_deps() {
    ldd "$1" | awk '$2 == "=>" && $3 ~ /^\// { print $3 }' | while read -r lib; do
        base=$(basename "$lib")
        if [[ ! $base =~ $system_lib ]] && [ ! -e "$files/lib/$base" ]; then
            cp -L "$lib" "$files/lib/$base"
            echo "$files/lib/$base"
        fi
    done
}
mapfile -t queue < <(find "$files/bin" "$files/plugins" -type f -name '*' ! -name qt.conf)
while [ ${#queue[@]} -gt 0 ]; do
    next=()
    for f in "${queue[@]}"; do
        mapfile -t -O "${#next[@]}" next < <(bundle_deps "$f")
    done
    queue=("${next[@]}")
done
# Found beside each program through a relative RUNPATH, never through LD_LIBRARY_PATH.
for f in "$files"/bin/qvprt "$files"/bin/qvprt-cli; do patchelf --set-rpath '$ORIGIN/../lib' "$f"; done
for f in "$files"/lib/*; do patchelf --set-rpath '$ORIGIN' "$f"; done
for f in "$files"/plugins/*/*.so; do patchelf --set-rpath '$ORIGIN/../../lib' "$f"; done
strip --strip-unneeded "$files"/lib/* "$files"/plugins/*/*.so
chmod 644 "$files"/lib/* "$files"/plugins/*/*.so "$files"/translations/*

# The C++ runtime: the system's, which must win where it is newer (a newer GL driver or input
# method loaded into the process may need it), and this one, carried aside and linked into
# files/lib by the install only where the system's lacks what the programs need (a GCC 9
# system). The choice is made again whenever the system's runtime changes (a file trigger).
cxx_runtime=$(ldd "$files/bin/qvprt" | awk '$1 == "libstdc++.so.6" { print $3 }')
mkdir -p "$files/lib/libstdc++"
cp -L "$cxx_runtime" "$files/lib/libstdc++/libstdc++.so.6"
strip --strip-unneeded "$files/lib/libstdc++/libstdc++.so.6"
chmod 644 "$files/lib/libstdc++/libstdc++.so.6"
install -m 755 /src/resources/linux/choose-cxx-runtime "$files/lib/libstdc++/choose"

# Each bundled library's licence, from the package it came from.
for f in "$files"/lib/*.so* "$files"/lib/libstdc++/libstdc++.so.6; do
    pkg=$(dpkg -S "/usr/lib/$triplet/$(basename "$f")" 2>/dev/null | head -n1 | cut -d: -f1) ||
        pkg=$(dpkg -S "/lib/$triplet/$(basename "$f")" | head -n1 | cut -d: -f1)
    mkdir -p "$files/share/doc/$pkg"
    cp "/usr/share/doc/$pkg/copyright" "$files/share/doc/$pkg/copyright"
done
# And of each plugin and translation.
for f in "$files"/plugins/*/*.so "$files"/translations/*; do
    case $f in
        */translations/*) from=/usr/share/qt5/translations/$(basename "$f") ;;
        *) from=$qt_plugins/${f#"$files/plugins/"} ;;
    esac
    pkg=$(dpkg -S "$from" | head -n1 | cut -d: -f1)
    mkdir -p "$files/share/doc/$pkg"
    cp "/usr/share/doc/$pkg/copyright" "$files/share/doc/$pkg/copyright"
done

# The entry and the icons under the application's own name.
sed -e "s|^Exec=qvprt$|Exec=/opt/apps/$appid/files/bin/qvprt|" -e "s|^Icon=qvprt$|Icon=$appid|" \
    "$stage/install/share/applications/qvprt.desktop" >"$app/entries/applications/$appid.desktop"
(cd "$stage/install/share/icons" && find hicolor -type f) | while read -r icon; do
    dest=$app/entries/icons/$(dirname "$icon")/$appid.${icon##*.}
    mkdir -p "$(dirname "$dest")" "$root/usr/share/icons/$(dirname "$icon")"
    cp "$stage/install/share/icons/$icon" "$dest"
    ln -s "/opt/apps/$appid/entries/icons/$(dirname "$icon")/$appid.${icon##*.}" \
        "$root/usr/share/icons/$(dirname "$icon")/$appid.${icon##*.}"
done
cat >"$app/info" <<INFO
{
  "appid": "$appid",
  "name": "QVark 标签打印",
  "version": "$version",
  "arch": ["$arch"],
  "permissions": {
    "autostart": false,
    "notification": false,
    "trayicon": false,
    "clipboard": true,
    "account": false,
    "bluetooth": false,
    "camera": false,
    "audio_record": false,
    "installed_apps": false
  }
}
INFO

# What Debian, Ubuntu and Kylin users expect besides: the programs on PATH, the menu entry, the
# manual page and the printer's access rule.
ln -s "/opt/apps/$appid/files/bin/qvprt" "$root/usr/bin/qvprt"
ln -s "/opt/apps/$appid/files/bin/qvprt-cli" "$root/usr/bin/qvprt-cli"
ln -s "/opt/apps/$appid/entries/applications/$appid.desktop" \
    "$root/usr/share/applications/$appid.desktop"
cp "$stage/install/share/man/man1/qvprt-cli.1.gz" "$root/usr/share/man/man1/"
cp "$stage/install/lib/udev/rules.d/60-qvprt-printer.rules" "$root/lib/udev/rules.d/"
cp "$stage/install/share/doc/qvprt/copyright" "$root/usr/share/doc/$appid/copyright"

# The Depends: what the programs and the bundled libraries need from the system (DEBIAN/ tells
# dpkg-shlibdeps where the package's root is, for $ORIGIN).
mkdir -p "$stage/shlibs/debian" "$root/DEBIAN"
printf 'Source: qvprt\n\nPackage: %s\nArchitecture: any\n' "$appid" >"$stage/shlibs/debian/control"
mapfile -t elves < <(find "$files/bin" "$files/lib" "$files/plugins" -type f ! -name qt.conf \
    ! -path "$files/lib/libstdc++/*")
depends=$(cd "$stage/shlibs" && dpkg-shlibdeps -O "${elves[@]}" 2>"$stage/shlibdeps.log" |
    sed -n 's/^shlibs:Depends=//p') || { cat "$stage/shlibdeps.log" >&2; exit 1; }
[ -n "$depends" ] || { cat "$stage/shlibdeps.log" >&2; exit 1; }
# Any C++ runtime will do (see above); before GCC 10, Debian's libgcc-s1 was called libgcc1.
depends=$(sed -e 's/libstdc++6 ([^)]*)/libstdc++6/' -e 's/libgcc-s1 ([^)]*)/libgcc-s1 | libgcc1/' \
    <<<"$depends")

# The maintainer scripts: the Debian 12 package's, with the C++ runtime's choice before them.
choose=/opt/apps/$appid/files/lib/libstdc++/choose
{
    printf '#!/bin/sh\nset -e\ncase "$1" in configure | triggered) %s ;; esac\n' "$choose"
    sed 1d /src/resources/linux/postinst
} >"$root/DEBIAN/postinst"
cp /src/resources/linux/postrm "$root/DEBIAN/"
# The link the choice may have made is no file of the package: it goes before the package's.
printf '#!/bin/sh\nset -e\nrm -f /opt/apps/%s/files/lib/libstdc++.so.6\n' "$appid" >"$root/DEBIAN/prerm"
printf 'interest-noawait /usr/lib/%s/libstdc++.so.6\n' "$triplet" >"$root/DEBIAN/triggers"
chmod 755 "$root/DEBIAN/postinst" "$root/DEBIAN/postrm" "$root/DEBIAN/prerm"
size=$(du -sk --exclude=DEBIAN "$root" | cut -f1)
cat >"$root/DEBIAN/control" <<CONTROL
Package: $appid
Version: $version
Architecture: $arch
Maintainer: qvprt developers
Installed-Size: $size
Depends: $depends, fonts-arphic-uming
Conflicts: qvprt
Section: utils
Priority: optional
Description: label editor for a wire-marker printer (with its own Qt)
 qvprt edits wire numbers, terminal names and labels and prints them on a
 small wire-marker printer (PVC sleeve tube, flat labels, heat-shrink tube)
 over USB. qvprt-cli runs the same editor without a window, for scripts.
 .
 This package carries Qt 5.15 and the other libraries it needs under
 /opt/apps/$appid, for systems with glibc 2.31 or newer.
CONTROL
dpkg-deb --root-owner-group -Zxz --build "$root" "$out/${appid}_${version}_$arch.deb" >/dev/null
echo "$out/${appid}_${version}_$arch.deb"
