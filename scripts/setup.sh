# Shared by scripts/run and scripts/test: installs what is missing and builds.
# Sourced, not run.

KORVEL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
KORVEL_JOBS=${KORVEL_JOBS:-$(nproc 2>/dev/null || echo 2)}

KORVEL_PACKAGES=(
    cmake ninja-build g++ pkg-config
    libfreeimage-dev liblcms2-dev zlib1g-dev libjpeg62-turbo-dev qt6-base-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    python3-pil
    clang clang-format libclang-rt-14-dev
    xvfb xauth openbox wmctrl x11-utils xdotool
)

# What building and checking the Debian package needs beside the build: dpkg-shlibdeps and
# dpkg-buildflags, and the validators of the desktop files and of the package.
KORVEL_PACKAGE_TOOLS=(dpkg-dev desktop-file-utils appstream lintian)

# The file managers' thumbnail factory that the package's thumbnailer entry is checked under:
# gnome-desktop's, which Nautilus and Nemo run, with its bubblewrap sandbox. For the checks only;
# the viewer never needs them.
KORVEL_PEER_TOOLS=(gir1.2-gnomedesktop-3.0 python3-gi bubblewrap)

korvel_say() { printf 'korvel: %s\n' "$*" >&2; }

korvel_install_packages() {
    local missing=() pkg
    for pkg in "${KORVEL_PACKAGES[@]}" "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    korvel_say "installing missing Debian packages: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# korvel_configure <build dir> [cmake options...]
korvel_configure() {
    local dir=$1
    shift
    local generator=()
    command -v ninja >/dev/null && generator=(-G Ninja)
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        cmake -S "$KORVEL_ROOT" -B "$dir" "${generator[@]}" "$@" >/dev/null
    else
        cmake -S "$KORVEL_ROOT" -B "$dir" "$@" >/dev/null
    fi
}

# korvel_build <build dir> [cmake options...]: configures and builds everything.
korvel_build() {
    korvel_configure "$@"
    cmake --build "$1" -j "$KORVEL_JOBS"
}
