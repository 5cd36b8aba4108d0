#!/usr/bin/env bash
# Builds libjpeg-turbo with the fuzzers' coverage and address sanitizer into <folder>/prefix, from the
# Debian source package of the very version installed, so that the fuzz targets see inside the decoder
# they really run on: the system's copy is not instrumented, and a fuzzer learns nothing from the
# branches it takes there. Only Debian's archive is read, through a private apt state under <folder>,
# so the machine's sources and package lists are left as they are.
# Usage: tools/build-fuzz-libjpeg.sh <folder>; prints the prefix (include/, lib/libjpeg.a) on success.
set -euo pipefail
folder=$(mkdir -p "$1" && cd "$1" && pwd)
prefix="$folder/prefix"
version=$(dpkg-query -W -f='${source:Version}' libjpeg62-turbo)
if [ -f "$prefix/lib/libjpeg.a" ] && [ "$(cat "$prefix/version" 2>/dev/null)" = "$version" ]; then
    echo "$prefix"
    exit 0
fi

apt_state="$folder/apt"
mkdir -p "$apt_state/sources" "$apt_state/lists/partial" "$apt_state/archives/partial"
# The source lines are the machine's own Debian package sources, read as source packages: the same
# archive apt installs from, whatever mirror the machine is set up with.
for sources in /etc/apt/sources.list.d/*.sources; do
    [ -f "$sources" ] && grep -q 'debian-archive-keyring' "$sources" || continue
    sed 's/^Types:.*/Types: deb-src/' "$sources" >"$apt_state/sources/$(basename "$sources")"
done
for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$list" ] || continue
    grep -E '^deb [^#]*debian' "$list" | sed 's/^deb /deb-src /' >>"$apt_state/sources/debian.list" || true
done
apt_options=(-qq -o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_state/sources"
             -o "Dir::State::Lists=$apt_state/lists" -o "Dir::Cache::Archives=$apt_state/archives"
             -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=)
apt-get "${apt_options[@]}" update >&2

source_parent="$folder/source"
rm -rf "$source_parent" "$folder/build" "$prefix"
mkdir -p "$source_parent"
# apt checks the downloaded files against the signed index and unpacks them with Debian's patches.
(cd "$source_parent" && apt-get "${apt_options[@]}" source "libjpeg-turbo=$version" >&2)
source_dir=$(find "$source_parent" -mindepth 1 -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n 1)
[ -n "$source_dir" ] || { echo "The libjpeg-turbo source did not unpack." >&2; exit 1; }

# The SIMD routines are assembly, which no compiler instruments: the C paths are decoded instead.
flags="-fsanitize=fuzzer-no-link,address -g1"
CC=clang cmake -S "$source_dir" -B "$folder/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF >&2
cmake --build "$folder/build" --target jpeg-static >&2
mkdir -p "$prefix/include" "$prefix/lib"
cp "$source_dir/jpeglib.h" "$source_dir/jmorecfg.h" "$source_dir/jerror.h" "$folder/build/jconfig.h" \
    "$prefix/include/"
cp "$folder/build/libjpeg.a" "$prefix/lib/"
echo "$version" >"$prefix/version"
echo "$prefix"
