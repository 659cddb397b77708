#!/usr/bin/env bash
# The C libraries of the web build, zlib and libpng, compiled to WebAssembly from Debian's
# own source packages (the releases the native build links), with the header-only {fmt} and
# fast_float beside them. Built once into DIR/prefix and kept while this script stays the
# same, so a rebuild costs nothing and needs no network.
# Usage: tools/web-libs.sh DIR
set -euo pipefail

dir=$(realpath -m "$1")
prefix=$dir/prefix
recipe=$(sha256sum "$0" | cut -d' ' -f1)
if [ -f "$prefix/.built" ] && [ "$(head -1 "$prefix/.built")" = "$recipe" ]; then
    exit 0
fi
rm -rf "$dir/apt" "$dir/src" "$prefix"
mkdir -p "$dir/apt/lists/partial" "$dir/apt/cache/archives/partial" "$dir/apt/parts" \
    "$dir/src" "$prefix/include"

# A source list of our own, the deb-src twin of each archive this machine installs its
# release from; apt's configuration in /etc stays as it is.
. /etc/os-release
apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Identifier: Packages' |
    sort -u | while read -r uri release component; do
    if [ "$release" = "$VERSION_CODENAME" ]; then echo "deb-src $uri $release $component"; fi
done >"$dir/apt/sources.list"
[ -s "$dir/apt/sources.list" ] || {
    echo "web-libs: no archive of Debian $VERSION_CODENAME in apt's sources" >&2
    exit 1
}
apt=(-q -o Dir::Etc::SourceList="$dir/apt/sources.list" -o Dir::Etc::SourceParts="$dir/apt/parts"
     -o Dir::State::Lists="$dir/apt/lists" -o Dir::Cache="$dir/apt/cache"
     -o APT::Sandbox::User="$(id -un)")
apt-get "${apt[@]}" update >"$dir/apt/update.log"
(cd "$dir/src" && apt-get "${apt[@]}" source zlib libpng1.6 >"$dir/apt/source.log")
rm -rf "$dir/apt/lists" "$dir/apt/cache"  # the index of every source package: not needed again

jobs=$(nproc)
export CFLAGS=-O2
(
    cd "$dir"/src/zlib-*/
    emconfigure ./configure --static --prefix="$prefix"
    emmake make -j "$jobs" libz.a
    emmake make install
) >"$dir/zlib.log" 2>&1 || { tail -20 "$dir/zlib.log" >&2; exit 1; }
(
    cd "$dir"/src/libpng1.6-*/
    emconfigure ./configure --host=wasm32-unknown-emscripten --disable-shared --enable-static \
        --disable-tools --prefix="$prefix" CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib"
    emmake make -j "$jobs" install
) >"$dir/libpng.log" 2>&1 || { tail -20 "$dir/libpng.log" >&2; exit 1; }

ln -s /usr/include/fmt /usr/include/fast_float "$prefix/include/"
{
    echo "$recipe"
    (cd "$dir/src" && ls ./*.dsc)
} >"$prefix/.built"
echo "web-libs: built $(cd "$dir/src" && ls -d -- */ | tr -d / | xargs) into $prefix" >&2
