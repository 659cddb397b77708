#!/bin/sh
# Builds the game and starts it: ./play.sh [OPTION]... (the game's options, see --help).
# Run as root, it first installs the Debian packages the build needs, make and the compilers
# included; as any other user it prints the apt-get line to run and stops.
set -e
root=$(dirname "$0")
"$root/tools/install-deps.sh" run
make -C "$root" --no-print-directory build
exec "$root/build/brax3d" "$@"
