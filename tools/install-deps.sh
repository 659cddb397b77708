#!/usr/bin/env bash
# Installs the Debian packages the build needs, when run as root; otherwise names them.
# Usage: tools/install-deps.sh run|test|bench|web
set -euo pipefail

packages=(build-essential cmake pkg-config libsdl2-dev libx11-dev libpng-dev zlib1g-dev libfmt-dev
          libfast-float-dev console-setup-linux)
if [ "${1:-run}" = web ]; then
    # The web build: emscripten and node; zlib and libpng come as Debian source packages
    # (dpkg-dev unpacks them); the font converter is built natively against zlib1g-dev.
    packages=(build-essential cmake pkg-config zlib1g-dev libfmt-dev libfast-float-dev console-setup-linux
              emscripten nodejs dpkg-dev python3)
fi
if [ "${1:-run}" = test ] || [ "${1:-run}" = bench ]; then
    # xdotool: keys for the windowed game under Xvfb (benchmarks and fault tests); evilwm: a
    # window manager there, for the window's fullscreen (tests/cli/window_size.sh).
    packages+=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool evilwm clang clang-format
               libclang-rt-14-dev python3)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "brax3d needs these Debian packages: ${missing[*]}" >&2
    echo "install them with: sudo apt-get install ${missing[*]}" >&2
    exit 1
fi
echo "Installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
