#!/usr/bin/env bash
# Writes station/zephyrion.def from the exports declared in station/zephyrion.h,
# keeping the ordinals of names already in the .def and numbering new ones after them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
def="$root/station/zephyrion.def"
names=$(grep -oE 'ZEPH_CALL [A-Za-z0-9]+_Z\(' "$root/station/zephyrion.h" | sed 's/ZEPH_CALL //; s/($//')
declare -A ord
next=1
if [ -f "$def" ]; then
  while read -r name at; do
    [ -n "${at:-}" ] || continue
    n=${at#@}; ord[$name]=$n; [ "$n" -ge "$next" ] && next=$((n + 1))
  done < <(sed -n '/^EXPORTS/,$p' "$def" | sed 1d)
fi
{
  echo 'LIBRARY "Zephyrion.dll"'
  echo 'EXPORTS'
  for n in $names; do
    if [ -z "${ord[$n]:-}" ]; then ord[$n]=$next; next=$((next + 1)); fi
    echo "  $n @${ord[$n]}"
  done
} > "$def.tmp"
mv "$def.tmp" "$def"
