# Shared by the scripts: installing the tools, building a preset, and running a command under Wine.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
tools=$root/build/tools
wine=$root/scripts/lib/wine
wineserver=/usr/lib/wine/wineserver

die() {
    echo "${0##*/}: $*" >&2
    exit 1
}

# Without the preloader, the kernel now and then puts 64-bit Wine's heap on an address that Windows programs
# need, and the program dies silently before it starts.
install_packages() {
    local package missing=() as_root=()
    for package in cmake ninja-build clang-format gcc googletest openssl osslsigncode socat \
        g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix wine wine64 wine64-preloader wine32:i386; do
        dpkg-query -W -f '${db:Status-Status}\n' "$package" 2>/dev/null | grep -qx installed ||
            missing+=("$package")
    done
    ((${#missing[@]})) || return 0

    if ((EUID != 0)); then
        as_root=(sudo)
        sudo true 2>/dev/null ||
            die "as root, run: dpkg --add-architecture i386 && apt-get update && apt-get install ${missing[*]}"
    fi
    echo "Installing ${missing[*]}"
    "${as_root[@]}" dpkg --add-architecture i386
    "${as_root[@]}" apt-get update -qq
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Where the kernel cannot execute 32-bit programs, 32-bit Wine runs under QEMU's user-mode emulator.
# Debian 12's own QEMU corrupts programs that start two threads at once, so the static emulator is
# unpacked from backports, through whichever mirror this machine already uses.
prepare_emulator() {
    local loader=/usr/lib/wine/wine work=$tools/download mirror
    [[ -x $tools/qemu-i386 ]] && return
    ("$loader" --version) >/dev/null 2>&1 && return

    echo "This kernel cannot run 32-bit programs; fetching an emulator"
    rm -rf "$work"
    mkdir -p "$work/lists/partial"
    mirror=$(apt-get indextargets --no-release-info --format '$(REPO_URI)' 'Release: bookworm' | sed -n 1p)
    echo "deb [arch=amd64] $mirror bookworm-backports main" >"$work/sources.list"
    local apt=(apt-get -qq -o "Dir::Etc::SourceList=$work/sources.list" -o Dir::Etc::SourceParts=/dev/null
        -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work" -o "APT::Sandbox::User=$(id -un)")
    (cd "$work" && "${apt[@]}" update && "${apt[@]}" download qemu-user/bookworm-backports)
    dpkg-deb --fsys-tarfile "$work"/qemu-user_*.deb | tar -x -C "$work" ./usr/bin/qemu-i386
    gcc -m32 -O2 -fPIC -shared -nostdlib -fno-stack-protector -DLOADER="\"$loader\"" \
        "$root/scripts/lib/relaunch.c" -o "$tools/relaunch.so"
    mv "$work/usr/bin/qemu-i386" "$tools/"
    rm -rf "$work"
}

# locked FILE COMMAND...: runs the command in a subshell while no other script holds the file.
locked() {
    mkdir -p "$(dirname "$1")"
    (
        flock 9
        "${@:2}"
    ) 9>"$1"
}

# build PRESET [TARGET...]
build() {
    local preset=$1
    shift
    locked "$tools/lock" install_packages
    cd "$root"
    [[ -f build/$preset/build.ninja ]] || cmake --preset "$preset" --log-level=WARNING >/dev/null
    cmake --build --preset "$preset" ${1:+--target "$@"} -- -k 0
}

# with_wine PRESET COMMAND...: runs the command with the preset's own Wine prefix and null-modem cable
# up, and takes both down again however the command ends. One user of a prefix at a time.
with_wine() {
    [[ $1 != x86 ]] || locked "$tools/lock" prepare_emulator
    locked "$root/build/$1/prefix.lock" run_in_prefix "$@"
}

run_in_prefix() {
    export WINEPREFIX=$root/build/$1/prefix WINEARCH=win64
    [[ $1 != x86 ]] || WINEARCH=win32
    shift

    local control=$WINEPREFIX/drive_c/cable
    cable_pid=
    trap stop_prefix EXIT
    trap 'exit 130' INT TERM HUP

    # Wine's background processes keep the streams and the lock of whoever starts them.
    mkdir -p "$WINEPREFIX"
    {
        "$wineserver" -k || true
        "$wineserver" -w

        # Wine would take a prefix whose making was interrupted for a finished one.
        [[ -d $control ]] || find "$WINEPREFIX" -mindepth 1 -delete
        "$wineserver" -p
        "$wine" wineboot || true
    } </dev/null >/dev/null 2>&1 9>&-
    [[ -d $WINEPREFIX/drive_c/windows ]] || die "Wine did not start in $WINEPREFIX"

    rm -rf "$control"
    mkdir "$control"
    mkfifo "$control/request" "$control/reply"
    "$root/scripts/lib/cable" "$control" </dev/null >/dev/null 9>&- &
    cable_pid=$!

    "$@" 9>&-
}

stop_prefix() {
    trap '' INT TERM HUP
    "$wineserver" -k 2>/dev/null || true
    if [[ -n $cable_pid ]]; then
        kill "$cable_pid" 2>/dev/null || true
        wait "$cable_pid" || true
    fi
    "$wineserver" -w
}
