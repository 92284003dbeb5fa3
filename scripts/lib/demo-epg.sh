# Sourced by scripts/demo: our EPG library beside Quorvane and an EPG data
# folder with programmes around the current time for every demo channel.
#   qv_demo_epg DEMO_DIR BIN_DIR     (under Wine: after qv_wine_init)
qv_demo_epg() {
  local demo=$1 bin=$2
  rm -rf "$demo/EPG" && mkdir -p "$demo/EPG"
  cp "$bin/EpgDataCap3.dll" "$demo/Quorvane/"
  python3 "$QV_ROOT/scripts/lib/demo_epg.py" "$QV_ROOT"/demo/drivers/*.ch2 >"$demo/epg-plan.txt"
  wine "$bin/make-epg.exe" "Z:${demo//\//\\}\\epg-plan.txt" "Z:${demo//\//\\}\\EPG\\demo.dat" </dev/null
}
