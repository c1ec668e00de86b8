# Sourced by the scripts that show the Windows dialog under Wine (the
# Windows screenshot, the end-to-end test): `wine_desktop FOLDER` gives them
# a private Xvfb display and a Wine prefix of its own in FOLDER/wine, with
# no window manager (Managed=N: without one every hide would wait 2 s) and
# "굴림" drawn in Baekmuk Gulim, as on a Korean Windows. Both end with the
# calling script.
wine_desktop() {
  local folder=$1
  mkdir -p "$folder"
  export WINEPREFIX=$folder/wine
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES=winemenubuilder.exe=d
  export LC_ALL=C.UTF-8 # the registry's Korean name passes through reg's arguments
  # Xvfb takes the first free display number and writes it.
  rm -f "$folder/display"
  Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$folder/display" >/dev/null 2>&1 &
  wine_desktop_xvfb=$!
  trap 'wineserver -k >/dev/null 2>&1 || true; kill "$wine_desktop_xvfb" 2>/dev/null || true' EXIT
  local _
  for _ in $(seq 100); do
    [ -s "$folder/display" ] && break
    sleep 0.1
  done
  export DISPLAY=":$(cat "$folder/display")"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >/dev/null 2>&1
  fi
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
       /v 굴림 /d 'Baekmuk Gulim' /f >/dev/null 2>&1
}
