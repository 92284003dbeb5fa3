# Sourced by the scripts that run Windows programs under Wine.
# A private prefix under build/, initialised once; no debug noise, no
# Mono/Gecko prompts; Japanese locale, so the ANSI code page is 932.
QV_ROOT=${QV_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
export WINEPREFIX=${WINEPREFIX:-$QV_ROOT/build/wineprefix}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export LC_ALL=ja_JP.UTF-8
export WINEARCH=win64

qv_wine_init() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i </dev/null >/dev/null 2>&1 || true
    wineserver -w
  fi
  # Start Wine's own services now, detached from our output: started by a
  # test program instead, they would hold its output pipe open and keep
  # whoever reads it (CTest, pytest) waiting after the program has ended.
  # In a session of their own, a Ctrl-C at the terminal does not end them.
  setsid wine wineboot </dev/null >/dev/null 2>&1 || true
  qv_wine_fonts
}

# Windows' Japanese UI fonts (Meiryo UI, MS UI Gothic) are not on this
# machine, and Wine's message-box font names the missing MS UI Gothic, so the
# monospaced IPAGothic stands in. The settings window copes on its own (it
# takes a proportional Japanese face then); these replacements give both names
# a proportional face as well, a second check that the programs look as on a
# Japanese Windows. The first program that lists the fonts then builds Wine's
# font cache (tens of seconds); the warm-up keeps that out of the tests.
qv_wine_fonts() {
  [ -f "$WINEPREFIX/.qv-fonts" ] && return 0
  local face
  for face in "Meiryo UI" "MS UI Gothic"; do
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /d IPAPGothic /f </dev/null >/dev/null 2>&1 || return 0
  done
  local wintool=$QV_ROOT/build/win64/bin/wintool.exe
  [ -f "$wintool" ] && wine "$wintool" font --face="Meiryo UI" </dev/null >/dev/null 2>&1
  touch "$WINEPREFIX/.qv-fonts"
}

# Starts Xvfb when no display is set; qv_xvfb_stop ends it again.
QV_XVFB_PID=
# A display is taken while the server named in its lock file runs; a lock
# left by a server that was killed is stale, and Xvfb replaces it.
qv_display_taken() {
  local pid
  pid=$( { tr -d ' \n' <"/tmp/.X$1-lock"; } 2>/dev/null) || return 1
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null
}

qv_xvfb_start() {
  [ -z "${DISPLAY:-}" ] || return 0
  local n
  for n in $(seq 90 120); do
    qv_display_taken "$n" && continue
    # In a session of its own: a Ctrl-C at the terminal must not take the
    # display away from programs that are still closing.
    setsid Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    QV_XVFB_PID=$!
    for _ in $(seq 50); do
      [ -e "/tmp/.X11-unix/X$n" ] && break
      sleep 0.1
    done
    if kill -0 "$QV_XVFB_PID" 2>/dev/null; then
      export DISPLAY=":$n"
      return 0
    fi
  done
  echo "wine-env: could not start Xvfb" >&2
  return 1
}

qv_xvfb_stop() {
  if [ -n "$QV_XVFB_PID" ]; then
    kill "$QV_XVFB_PID" 2>/dev/null || true
    wait "$QV_XVFB_PID" 2>/dev/null || true
    QV_XVFB_PID=
    unset DISPLAY
  fi
}
