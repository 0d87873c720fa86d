# Shared helpers for scripts/test and scripts/demo. Sourced, not run.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${PV_BUILD_DIR:-$ROOT/build}"
JOBS="${PV_JOBS:-$(nproc)}"

say() { printf '\n== %s\n' "$*"; }
die() { printf '\nFAILED: %s\n' "$*" >&2; exit 1; }

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi

# Debian packages every tier needs.
PACKAGES=(cmake g++ make ninja-build clang libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev libjpeg62-turbo-dev
  libfreetype-dev fonts-dejavu-core libpng-dev unicode-data
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
  wine64 dpkg-dev nasm)

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -eq 0 ]; then say "packages: all installed"; return; fi
  say "installing: ${missing[*]}"
  $SUDO apt-get update -qq || die "apt-get update"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null || die "apt-get install ${missing[*]}"
}

# configure_tier <name> [cmake args...]
configure_tier() {
  local name=$1; shift
  local dir="$BUILD/$name"
  say "configure $name"
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >"$BUILD/$name.configure.log" 2>&1 \
    || { cat "$BUILD/$name.configure.log"; die "configure $name"; }
}

build_tier() {
  local name=$1
  say "build $name"
  cmake --build "$BUILD/$name" -j "$JOBS" || die "build $name"
}

wine_env() {
  export WINEPREFIX="$BUILD/wineprefix"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    say "creating wine prefix"
    mkdir -p "$WINEPREFIX"
    /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1 || die "wineboot"
    /usr/lib/wine/wineserver -w || true
  fi
  # Windows without a display: wine's null graphics driver.
  if ! grep -q '"Graphics"="null"' "$WINEPREFIX/user.reg" 2>/dev/null; then
    say "wine prefix: null graphics driver"
    /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1 || die "wine reg"
    /usr/lib/wine/wineserver -w || true
  fi
  # One wineserver for the whole test run: test programs started side by side must not
  # race to start their own.
  /usr/lib/wine/wineserver -p >/dev/null 2>&1 || die "wineserver"
  /usr/lib/wine/wine64 cmd /c exit >/dev/null 2>&1 || true
}

# The tests build and run in linux-asan (natively) and mingw-x86_64 (under wine); the plain
# native tier builds the deliverables, benchmarks and tools only. The wine tier's programs
# carry no debug information: statically linked, they would take a gigabyte more disk.
tiers_configure_all() {
  mkdir -p "$BUILD"
  configure_tier linux -DPV_TESTS=OFF
  configure_tier linux-asan -DPV_SANITIZE=ON -DPV_BENCH=OFF
  configure_tier mingw-i686 -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" -DPV_TESTS=OFF
  configure_tier mingw-x86_64 -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-x86_64.cmake" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG"
}
