#!/usr/bin/env bash
# "/ButtonDown" through everything: http_bench (native) acting as the phone
# against Quorvane.exe under Wine, which sends to the TVTest stand-in with
# Halvexa.tvtp loaded. Reports the round trips and Quorvane's resident
# memory, descriptors and threads (as Linux sees the Wine process) before
# and after.
#   bench/http/full-roundtrip.sh [REQUESTS] [PORT]    (10000, 45391)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
requests=${1:-10000}
port=${2:-45391}
bash scripts/build win64 native-release

work=$root/build/bench-full
export WINEPREFIX=$root/build/wineprefix-bench
source scripts/lib/wine-env.sh
winpath() { echo "Z:${1//\//\\}"; }

rm -rf "$work" && mkdir -p "$work/Quorvane" "$work/TVTest/Plugins"
cp build/win64/bin/Quorvane.exe "$work/Quorvane/"
cp build/win64/bin/TVTest.exe "$work/TVTest/"
cp build/win64/bin/Halvexa.tvtp "$work/TVTest/Plugins/"
printf 'MZ' >"$work/TVTest/BonDriver_Demo_T.dll"
iconv -f UTF-8 -t CP932 demo/drivers/BonDriver_Demo_T.ch2 | sed 's/$/\r/' >"$work/TVTest/BonDriver_Demo_T.ch2"
printf '[System]\r\nPort=%s\r\nBondriver=%s\r\nTVTest=%s\r\n' "$port" \
  "$(winpath "$work/TVTest/BonDriver_Demo_T.dll")" "$(winpath "$work/TVTest/TVTest.exe")" >"$work/Quorvane/Quorvane.ini"

pids=()
stop() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wineserver -k 2>/dev/null || true; qv_xvfb_stop; }
trap stop EXIT
qv_xvfb_start
qv_wine_init
(cd "$work/TVTest" && exec wine TVTest.exe /d BonDriver_Demo_T.dll) >/dev/null 2>&1 &
pids+=($!)
sleep 2
(cd "$work/Quorvane" && exec wine Quorvane.exe) >/dev/null 2>&1 &
host=$!
pids+=($host)
# No connection before the port listens: one to a port nobody serves can be
# given that port as its own, connect to itself and keep Quorvane from it.
for _ in $(seq 100); do
  [ -n "$(ss -Hltn "sport = :$port")" ] && curl -s -o /dev/null "http://127.0.0.1:$port/Exit" && break
  sleep 0.2
done
curl -s "http://127.0.0.1:$port/ButtonDown?button=5" | grep -qx OK || { echo "no viewer answers" >&2; exit 1; }

usage() {
  local rss threads fds
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$host/status")
  threads=$(awk '/^Threads:/ {print $2}' "/proc/$host/status")
  fds=$(ls "/proc/$host/fd" | wc -l)
  echo "$((rss / 1024)) MiB resident, $fds descriptors, $threads threads"
}
before=$(usage)
build/native-release/bin/http_bench --port "$port" "$requests"
sleep 2
echo "Quorvane.exe before: $before"
echo "Quorvane.exe after:  $(usage)"
echo "buttons the stand-in saw: $(grep -c '"event":"button_down"' "$work/TVTest/standin-journal.jsonl")"
