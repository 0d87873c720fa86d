#!/usr/bin/env bash
# Inspects the i686 deliverables: PE32 images that import only Windows' own DLLs.
set -euo pipefail
build=$1
allowed='^(kernel32|user32|gdi32|shell32|advapi32|psapi|winmm|msvcrt|ws2_32|ole32|comdlg32|api-ms-win-.*)\.dll$'
status=0; found=0
for f in $(find "$build" -maxdepth 3 \( -name '*.dll' -o -name '*.exe' \) -not -path '*/CMakeFiles/*' -not -path '*/googletest/*' | sort); do
  found=1
  fmt=$(i686-w64-mingw32-objdump -f "$f" | sed -n 's/.*file format //p')
  [ "$fmt" = pei-i386 ] || { echo "$f: not PE32 ($fmt)"; status=1; }
  while read -r dll; do
    echo "$dll" | tr 'A-Z' 'a-z' | grep -Eq "$allowed" || { echo "$f imports $dll"; status=1; }
  done < <(i686-w64-mingw32-objdump -p "$f" | sed -n 's/^\s*DLL Name: //p')
  echo "ok: ${f#$build/} ($fmt)"
done
for def in $(find "$(dirname "$0")/.." -name '*.def' -path '*/render/*' -o -name '*.def' -path '*/station/*'); do
  dll="$build/$(basename "$(dirname "$def")")/$(sed -n 's/^LIBRARY\s*//p' "$def" | tr -d '"\r')"
  [ -f "$dll" ] || continue
  "$(dirname "$0")/check_exports.sh" "$dll" "$def" || status=1
done
[ $found = 1 ] || echo "no deliverables built yet"
exit $status
