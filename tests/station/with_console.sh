#!/usr/bin/env bash
# with_console.sh <double> <port> [--echo] -- <command...>
# Serves the console stand-in on a pseudo-terminal for COM<port> while the
# command runs: natively through PV_COM<port>, under wine through the
# prefix's dosdevices link.
set -euo pipefail
double=$1; port=$2; shift 2
extra=()
while [ "$1" != "--" ]; do extra+=("$1"); shift; done
shift
dir=$(mktemp -d)
link="$dir/com$port"
"$double" --link "$link" "${extra[@]}" &
pid=$!
cleanup() { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$dir"; }
trap cleanup EXIT
for _ in $(seq 100); do [ -L "$link" ] && break; sleep 0.05; done
[ -L "$link" ] || { echo "console double did not start" >&2; exit 1; }
export PV_COM$port="$link" PV_CONSOLE_PORT=$port
case "${1:-}" in
  *wine*)
    prefix=${WINEPREFIX:-$HOME/.wine}
    mkdir -p "$prefix/dosdevices"
    ln -sfn "$link" "$prefix/dosdevices/com$port"
    ;;
esac
"$@"
