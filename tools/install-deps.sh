#!/usr/bin/env bash
# Installs the Debian packages the build needs, when run as root; otherwise prints the
# apt-get line that installs them. make and the compilers are among them, so this runs on a
# machine that has nothing but Debian's essential packages.
# Usage: tools/install-deps.sh run|test|bench|web|package|package-check|fresh
set -euo pipefail

# The build's tools, and what every build of the game reads (zlib for the font converter, the
# fonts, the header-only libraries); the native build adds SDL, Xlib and libpng.
tools=(build-essential cmake pkg-config)
shared=(zlib1g-dev libfmt-dev libfast-float-dev console-setup-linux)
packages=("${tools[@]}" libsdl2-dev libx11-dev libpng-dev "${shared[@]}")
case "${1:-run}" in
run) ;;
test | bench)
    # xdotool: keys for the windowed game under Xvfb (benchmarks and fault tests); evilwm: a
    # window manager there, for the window's fullscreen (tests/cli/window_size.sh). groff-base,
    # desktop-file-utils and appstream check the man page and the desktop files.
    packages+=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool evilwm clang clang-format
               libclang-rt-14-dev python3 groff-base desktop-file-utils appstream)
    ;;
web)
    # The web build: emscripten and node; zlib and libpng come as Debian source packages
    # (dpkg-dev unpacks them); the font converter is built natively against zlib1g-dev.
    # Chromium runs the page's test, headless.
    packages=("${tools[@]}" "${shared[@]}" emscripten nodejs dpkg-dev python3 chromium)
    ;;
# CPack's Debian packages need dpkg-shlibdeps (dpkg-dev) and file; lintian checks them.
package) packages+=(dpkg-dev file) ;;
package-check) packages+=(dpkg-dev file lintian) ;;
# tools/fresh-debian.sh: a minimal Debian in a chroot, the game's window on Xvfb.
fresh) packages=(debootstrap xvfb xauth xdotool git) ;;
*)
    echo "usage: tools/install-deps.sh run|test|bench|web|package|package-check|fresh" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "brax3d needs Debian packages that are missing; as root, run:" >&2
    echo "apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
fi
echo "Installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
