#!/bin/sh
# Builds everything and runs every test: ./test.sh [VARIABLE=VALUE]... (those of the Makefile,
# such as BUILD=DIR or CMAKE_FLAGS=-DBRAX_WERROR=ON). Run as root, it first installs the
# Debian packages the build and the tests need, make and the compilers included; as any
# other user it prints the apt-get line to run and stops.
set -e
root=$(dirname "$0")
"$root/tools/install-deps.sh" test
exec make -C "$root" --no-print-directory test "$@"
