#!/usr/bin/env bash
# End-to-end run of the real PV5Bg with the test player under wine64.
# usage: e2e_wine.sh <scenario> <PV5Bg.exe> <test player.exe> <work folder>
set -euo pipefail
scenario=$1 pv5bg=$2 player=$3 work=$4
wine=/usr/lib/wine/wine64
export WINEDEBUG=-all
# A step that fails outside fail() names itself instead of ending the run in silence.
trap 'echo "FAIL ($scenario): stopped at line $LINENO: $BASH_COMMAND" >&2' ERR

app=$work/app
rm -rf "$work"
mkdir -p "$app/Settings"
cp "$player" "$app/PV5.exe"
log=$app/LogC.txt

winpath() { printf 'Z:%s' "${1//\//\\}"; }
# reg_set <key> <name> <text>: tried twice (this setup once ended in silence while other
# wine tests ran); reg's own message is shown when both fail.
reg_set() {
  local out try
  for try in 1 2; do
    out=$("$wine" reg add "$1" /v "$2" /d "$3" /f 2>&1) && return 0
    [ $try = 2 ] || sleep 1
  done
  echo "reg add \"$1\" /v \"$2\": $out" >&2
  return 1
}
key='HKLM\SOFTWARE\Tollmark Technology\Pictavia'
reg_set "$key" "Application Folder" "$(winpath "$app")"
reg_set "$key" "Settings Folder" "$(winpath "$app/Settings")"
reg_set "$key" "Application Executable" "PV5.exe"
# A crashing player ends with its exception code instead of waiting in wine's debugger.
reg_set 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' Debugger false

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

# settings <lines...>: the watchdog file (also the application settings file).
settings() { printf '%s\r\n' "$@" >"$app/Settings/Settings.ini"; }
player() { printf '%s\r\n' "$@" >"$app/TestPlayer.ini"; }
registrations() { log_count "its Main Thread Handle is 0x"; }
# Restarts start the second player, which must register.
expect_restarted() {
  wait_for 60 '[ "$(registrations)" -ge 2 ]'
  expect "Attempting to restart the PV Foreground Application.  ("
}

case $scenario in
  registration)
    settings "[Restart PV Player]" "Enabled=true" "Restart Time=500"
    player "[Default]" "Exit=true" "After=1500" "Exit Code=0"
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
  render_timeout)
    settings "[Options]" "Render Thread Timeout=1500" "[Watchdog]" "Restart Cooldown=00:00:01" \
      "[Restart PV Player]" "Enabled=true" "Restart Time=4000"
    player "[Start1]" "Stop Heartbeat=render" "After=300" "[Default]" "Heartbeat Interval=200"
    start_supervisor
    expect_restarted
    close_supervisor
    expect "PV Foreground Application's render thread has not responded for at least 1500 millseconds.  The PV Foreground Application is now being forcibly terminated.  ("
    expect "Process exit code is 0x00008001, and main thread exit code is 0x00008001."
    [ "$(log_count "has not responded")" -eq 1 ] || fail "the second player was ended too"
    ;;
  crash)
    settings "[Watchdog]" "Restart Cooldown=00:00:01" "[Restart PV Player]" "Enabled=true" "Restart Time=4000"
    player "[Start1]" "Crash=true" "After=1000"
    start_supervisor
    expect_restarted
    close_supervisor
    expect "PV Foreground Application has terminated.  Process exit code is 0xC0000005"
    ;;
  exit_nonzero)
    settings "[Watchdog]" "Restart Cooldown=00:00:01" "[Restart PV Player]" "Enabled=true" "Restart Time=4000"
    player "[Start1]" "Exit=true" "Exit Code=3" "After=1500"
    start_supervisor
    expect_restarted
    close_supervisor
    expect "Process exit code is 0x00000003, and main thread exit code is 0x00000003."
    ;;
  exit_zero)
    settings "[Watchdog]" "Restart Cooldown=00:00:00" "[Restart PV Player]" "Enabled=true" "Restart Time=4000"
    player "[Start1]" "Exit=true" "Exit Code=0" "After=1000"
    start_supervisor
    wait_for 60 '[ "$(registrations)" -ge 2 ]'
    close_supervisor
    expect "Process exit code is 0x00000000, and main thread exit code is 0x00000000."
    expect_not "Attempting to restart"
    expect_not "Restart cooldown time not reached"
    [ "$(log_count "Restart PV Player at 4000 millseconds.")" -ge 2 ] || fail "the second start is not the interval's"
    ;;
  hard_limit)
    settings "[Watchdog]" "Hard Limit Restart Enabled=true" "Working Set Hard Limit=60000000" \
      "[Restart PV Player]" "Enabled=true" "Restart Time=4000"
    player "[Start1]" "Allocate MB=120"
    start_supervisor
    wait_for 60 '[ "$(registrations)" -ge 2 ]'
    close_supervisor
    expect ") has exceeded hard limit (60000000).  Restarting the PV5 application immediately."
    expect "Working set size ("
    # The old player closes through 0x412; the new one may register before a tick sees that end.
    ;;
  soft_limit)
    soft_time=$(date -d '+8 seconds' +%H:%M:%S)
    settings "[Watchdog]" "Soft Limit Restart Enabled=true" "Soft Limit Restart Time=$soft_time" \
      "Working Set Soft Limit=60000000" "[Restart PV Player]" "Enabled=true" "Restart Time=3000"
    player "[Start1]" "Allocate MB=120"
    start_supervisor
    wait_for 60 'log_has "has exceeded soft limit"'
    [ "$(date +%H:%M:%S)" \> "$soft_time" ] || [ "$(date +%H:%M:%S)" = "$soft_time" ] || fail "restarted before $soft_time"
    wait_for 60 '[ "$(registrations)" -ge 2 ]'
    close_supervisor
    expect "Working set size ("
    expect ") has exceeded soft limit (60000000).  Restarting the PV5 application at the designated time."
    ;;
  debugger_crash)
    settings "[Watchdog]" "Restart Cooldown=00:00:01" "[Restart PV Player]" "Enabled=true" "Restart Time=4000"
    player "[Start1]" "Attach Debugger=true" "Crash=true" "After=1500"
    start_supervisor
    wait_for 60 '[ "$(registrations)" -ge 2 ]'
    close_supervisor
    expect "Debug Event : Exception ("
    expect "  Type = Access Violation"
    expect "  Exception Address = 0x"
    expect "Debug Event: Exit Process ("
    ;;
  cache_program)
    mkdir -p "$app/Cache"
    cp "$player" "$app/Cache/Helper.exe"
    printf 'execute and delete, "helper.exe", --touch ran.txt\r\nexecute and delete,..\\PV5.exe\r\n' \
      >"$app/Cache/Instructions.txt"
    start_supervisor
    wait_for 60 '[ -f "$app/Cache/ran.txt" ] && [ ! -f "$app/Cache/Helper.exe" ]'
    wait_for 30 '[ ! -f "$app/Cache/Instructions.txt" ]'
    close_supervisor
    [ -f "$app/PV5.exe" ] || fail "a program outside the cache folder was deleted"
    ;;
  *) fail "unknown scenario" ;;
esac
echo "PASS ($scenario)"
