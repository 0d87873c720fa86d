#!/usr/bin/env bash
# Builds libjpeg-turbo statically for a mingw-w64 target from Debian's source package.
# Usage: build_libjpeg_mingw.sh <i686|x86_64> <install-prefix>
set -euo pipefail
arch=$1; prefix=$2
cache="${PV_SOURCE_CACHE:-$(cd "$(dirname "$0")/.." && pwd)/build/sources}"
mkdir -p "$cache"
src=$(find "$cache" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -1)
if [ -z "$src" ]; then
  if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
    echo "adding deb-src entries to apt's sources"
    sudo_cmd=""; [ "$(id -u)" = 0 ] || sudo_cmd=sudo
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | $sudo_cmd tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
    $sudo_cmd apt-get update -qq
  fi
  (cd "$cache" && apt-get source -qq libjpeg-turbo >/dev/null)
  src=$(find "$cache" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -1)
fi
[ -n "$src" ] || { echo "no libjpeg-turbo source"; exit 1; }
work="$prefix.build"
rm -rf "$work"; mkdir -p "$work"
cat > "$work/toolchain.cmake" <<TC
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR $arch)
set(CMAKE_C_COMPILER $arch-w64-mingw32-gcc-posix)
set(CMAKE_RC_COMPILER $arch-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$arch-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
TC
cmake -S "$src" -B "$work" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
  -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF
cmake --build "$work" -j "$(nproc)" --target jpeg-static
cmake --install "$work" --component lib || true
cmake --install "$work" --component include || true
# Older releases lack install components: copy what the reader needs.
mkdir -p "$prefix/lib" "$prefix/include"
[ -f "$prefix/lib/libjpeg.a" ] || cp "$work/libjpeg.a" "$prefix/lib/"
for h in jpeglib.h jerror.h jmorecfg.h; do [ -f "$prefix/include/$h" ] || cp "$src/$h" "$prefix/include/"; done
[ -f "$prefix/include/jconfig.h" ] || cp "$work/jconfig.h" "$prefix/include/"
rm -rf "$work"
echo "libjpeg-turbo for $arch installed in $prefix"
