#!/usr/bin/env bash
# A clean Debian system under build/roots/SUITE-ARCH, made once with debootstrap and reused, for
# building and trying the program on systems other than this machine's.
#
#   scripts/debian-root.sh make SUITE ARCH [PACKAGE...]   make it (once) and install the packages
#   scripts/debian-root.sh run SUITE ARCH COMMAND...      run a command inside, the checkout at /src
#   scripts/debian-root.sh remove SUITE ARCH               delete it
#
# Needs root (or sudo). A foreign ARCH runs through qemu-user-static and binfmt_misc.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)

[ $# -ge 3 ] || { echo "usage: $0 make|run|remove SUITE ARCH ..." >&2; exit 2; }
action=$1 suite=$2 arch=$3
shift 3
# QVPRT_ROOT: another folder for the same kind of system (a pristine one kept for copying).
root=${QVPRT_ROOT:-$repo/build/roots/$suite-$arch}
mirror=${QVPRT_DEBIAN_MIRROR:-http://deb.debian.org/debian}

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
host_apt() {
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -q -y -o DPkg::Lock::Timeout=300 "$@"
}
need_host() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return
    host_apt update >/dev/null
    host_apt install --no-install-recommends "${missing[@]}" >/dev/null
}

foreign() { [ "$arch" != "$(dpkg --print-architecture)" ]; }

binfmt_ready() {
    foreign || return 0
    need_host qemu-user-static binfmt-support
    [ -e /proc/sys/fs/binfmt_misc/status ] ||
        "${sudo_cmd[@]}" mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
    "${sudo_cmd[@]}" update-binfmts --enable >/dev/null 2>&1 || true
}

# The kernel's file systems and the checkout inside, for as long as one command runs; a lock keeps
# two commands from mounting over each other.
mounts=()
unmount_all() {
    local i
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
        "${sudo_cmd[@]}" umount -l "${mounts[$i]}" 2>/dev/null || true
    done
    mounts=()
}
bind() {
    mkdir -p "$2"
    "${sudo_cmd[@]}" mount --bind "$1" "$2"
    mounts+=("$2")
}
bind_ro() {
    bind "$1" "$2"
    "${sudo_cmd[@]}" mount -o remount,bind,ro "$2"
}
enter() {
    exec 8>"$root.lock"
    flock 8
    trap unmount_all EXIT
    "${sudo_cmd[@]}" mount -t proc proc "$root/proc" && mounts+=("$root/proc")
    bind /dev "$root/dev"
    bind /dev/pts "$root/dev/pts"
    bind /sys "$root/sys"
    # Read-only: what is built inside stays inside, and nothing inside can reach back.
    bind_ro "$repo" "$root/src"
    if [ -n "${QVPRT_SAMPLES:-}" ] || [ -d "$repo/../shared/samples" ]; then
        bind_ro "${QVPRT_SAMPLES:-$repo/../shared/samples}" "$root/samples"
    fi
    "${sudo_cmd[@]}" mount -t tmpfs tmpfs "$root/tmp" && mounts+=("$root/tmp")
    "${sudo_cmd[@]}" chmod 1777 "$root/tmp"
}
inside() {
    "${sudo_cmd[@]}" env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        HOME=/root LANG=C.UTF-8 TERM=dumb DEBIAN_FRONTEND=noninteractive \
        ${JOBS:+JOBS=$JOBS} QVPRT_SAMPLES=/samples chroot "$root" "$@"
}

case $action in
make)
    binfmt_ready
    if [ ! -e "$root/.qvprt-made" ]; then
        need_host debootstrap
        "${sudo_cmd[@]}" rm -rf --one-file-system "$root"
        mkdir -p "$(dirname "$root")"
        echo "debian-root: debootstrap $suite $arch into ${root#"$repo"/}" >&2
        "${sudo_cmd[@]}" debootstrap --arch="$arch" --variant=minbase "$suite" "$root" "$mirror" \
            >"$root.log" 2>&1 || { tail -n 20 "$root.log" >&2; exit 1; }
        # No daemons start inside: it shares this machine's processes.
        printf '#!/bin/sh\nexit 101\n' | "${sudo_cmd[@]}" tee "$root/usr/sbin/policy-rc.d" >/dev/null
        "${sudo_cmd[@]}" chmod 755 "$root/usr/sbin/policy-rc.d"
        "${sudo_cmd[@]}" mkdir -p "$root/src" "$root/samples"
        "${sudo_cmd[@]}" touch "$root/.qvprt-made"
    fi
    if [ $# -gt 0 ]; then
        enter
        missing=$({ inside dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "$@" 2>/dev/null || true; } |
            awk '$1 == "ii" { print $2 }' | sort | comm -13 - <(printf '%s\n' "$@" | sort))
        if [ -n "$missing" ]; then
            echo "debian-root: installing into $suite-$arch: $missing" >&2
            inside apt-get -q update >/dev/null
            # shellcheck disable=SC2086
            inside apt-get -q -y install --no-install-recommends $missing >"$root.apt.log" 2>&1 ||
                { tail -n 30 "$root.apt.log" >&2; exit 1; }
            inside apt-get clean
        fi
    fi
    ;;
run)
    binfmt_ready
    [ -e "$root/.qvprt-made" ] || { echo "debian-root: no $suite-$arch system: make it first" >&2; exit 1; }
    enter
    inside "$@"
    ;;
remove)
    exec 8>"$root.lock"
    flock 8
    # Never through a mount left behind: that would delete what it shows.
    if findmnt -rn -o TARGET | grep -q "^$root/"; then
        echo "debian-root: $root still has mounts; not removing" >&2
        exit 1
    fi
    "${sudo_cmd[@]}" rm -rf --one-file-system "$root" "$root.log" "$root.apt.log" "$root.lock"
    ;;
*)
    echo "usage: $0 make|run|remove SUITE ARCH ..." >&2
    exit 2
    ;;
esac
