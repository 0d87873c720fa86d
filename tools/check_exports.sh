#!/usr/bin/env bash
# Compares a DLL's export table (names and ordinals) with its .def file.
set -euo pipefail
dll=$1; def=$2
want=$(sed -n '/^EXPORTS/,$p' "$def" | sed 1d | sed 's/;.*//' | awk 'NF{name=$1; sub(/=.*/,"",name); ord=""; for(i=2;i<=NF;i++) if($i ~ /^@[0-9]+$/) ord=substr($i,2); print ord, name}' | sort -n)
have=$(i686-w64-mingw32-objdump -p "$dll" | awk '
  /^Ordinal Base/ {base=$3}
  /\[Ordinal\/Name Pointer\] Table/ {t=1; next}
  t && /^[ \t]*\[ *[0-9]+\]/ {line=$0; sub(/^[ \t]*\[ */,"",line); n=line; sub(/\].*/,"",n); sub(/^[0-9]+\] /,"",line); print n+base, line; next}
  t {t=0}' | sort -n)
if [ "$want" != "$have" ]; then
  echo "export table of $dll differs from $def:"; diff <(echo "$want") <(echo "$have") || true; exit 1
fi
echo "ok: exports of $(basename "$dll") match $(basename "$def") ($(echo "$want" | wc -l) names)"
