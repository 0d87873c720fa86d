#!/usr/bin/env bash
# End-to-end run of the real PV5Bg with the test player under wine64.
# usage: e2e_wine.sh <scenario> <PV5Bg.exe> <test player.exe> <work folder>
set -euo pipefail
scenario=$1 pv5bg=$2 player=$3 work=$4
wine=/usr/lib/wine/wine64
export WINEDEBUG=-all

app=$work/app
rm -rf "$work"
mkdir -p "$app/Settings"
cp "$player" "$app/PV5.exe"
log=$app/LogC.txt

winpath() { printf 'Z:%s' "${1//\//\\}"; }
key='HKLM\SOFTWARE\Tollmark Technology\Pictavia'
"$wine" reg add "$key" /v "Application Folder" /d "$(winpath "$app")" /f >/dev/null
"$wine" reg add "$key" /v "Settings Folder" /d "$(winpath "$app/Settings")" /f >/dev/null
"$wine" reg add "$key" /v "Application Executable" /d "PV5.exe" /f >/dev/null

fail() {
  echo "FAIL ($scenario): $*" >&2
  echo "--- LogC.txt" >&2; tr -d '\r' <"$log" >&2 2>/dev/null || true
  echo "--- starts.txt" >&2; cat "$app/starts.txt" >&2 2>/dev/null || true
  close_supervisor
  exit 1
}
log_text() { tr -d '\r' <"$log" 2>/dev/null || true; }
log_has() { log_text | grep -qF -- "$1"; }
log_count() { log_text | grep -cF -- "$1" || true; }
starts() { [ -f "$app/starts.txt" ] && wc -l <"$app/starts.txt" || echo 0; }
# wait_for <seconds> <shell condition>
wait_for() {
  local deadline=$((SECONDS + $1)); shift
  until eval "$@"; do
    [ $SECONDS -lt $deadline ] || fail "timed out waiting for: $*"
    sleep 0.2
  done
}
close_supervisor() {
  [ -n "${sup_pid:-}" ] || return 0
  (cd "$app" && "$wine" ./PV5.exe --close-supervisor >/dev/null 2>&1 </dev/null) || true
  for _ in $(seq 50); do kill -0 "$sup_pid" 2>/dev/null || break; sleep 0.2; done
  kill "$sup_pid" 2>/dev/null || true
  wait "$sup_pid" 2>/dev/null || true
  sup_pid=
  # Players still running are ended by their Windows process ids.
  if [ -f "$app/starts.txt" ]; then
    for pid in $(awk '{print $4}' "$app/starts.txt"); do
      "$wine" taskkill /f /pid "$pid" >/dev/null 2>&1 || true
    done
  fi
}
start_supervisor() {
  # Output to a file: the players inherit it and must not hold the test's pipe.
  (cd "$app" && exec timeout 150 "$wine" "$pv5bg" >"$work/wine.out" 2>&1 </dev/null) &
  sup_pid=$!
  wait_for 30 'log_has "Starting PV Background Application ("'
}
expect() { log_has "$1" || fail "log lacks: $1"; }
expect_not() { ! log_has "$1" || fail "log has: $1"; }

case $scenario in
  registration)
    printf '[Restart PV Player]\r\nEnabled=true\r\nRestart Time=500\r\n' >"$app/Settings/Settings.ini"
    printf '[Default]\r\nExit=true\r\nAfter=1500\r\nExit Code=0\r\n' >"$app/TestPlayer.ini"
    start_supervisor
    wait_for 60 '[ "$(starts)" -ge 2 ]'
    wait_for 30 'log_has "Process exit code is 0x00000000, and main thread exit code is 0x00000000."'
    close_supervisor
    expect "Restart PV Player at 500 millseconds."
    expect "PV Foreground Application requested to know if the Background Application is acting as crash/freeze watchdog.  Returning true.  ("
    expect "PV Foreground Application requested the Background Application's Process Id.  Returning 0x"
    for what in "Instance Handle is 0x00400000" "Window Handle is 0x" "Process Handle is 0x" "Main Thread Handle is 0x"; do
      expect "PV Foreground Application informed the Background Application that its $what"
    done
    expect "PV Foreground Application has terminated.  Process exit code is 0x00000000"
    expect_not "does not belong to the process of its window"
    expect_not "Attempting to restart"
    ;;
  *) fail "unknown scenario" ;;
esac
echo "PASS ($scenario)"
