#!/usr/bin/env bash
# Starts the stand-in host from the dev build (demo data under build/dev/demo).
# Without a display it runs on a virtual X server (Xvfb) of its own, where its
# windows cannot be seen: it says so, and how to see them. Ctrl+C and SIGTERM
# end the host as its "Выход" does; the script ends with the host's status
# (0 when it was closed, 1 when it failed, 2 for a wrong option) and leaves no
# X server behind. --help prints the host's usage.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/dev/bin
if [ ! -x "$bin/dpuhost" ]; then
  echo "The host is not built: run scripts/build.sh (or scripts/run.sh, which installs, builds and starts it)." >&2
  exit 1
fi
# The usage needs no display: the host prints it and ends.
for arg in "$@"; do
  case "$arg" in -h|--help) exec "$bin/dpuhost" --help ;; esac
done
cmd=("$bin/dpuhost" --plugins "$bin" --data build/dev/demo "$@")
if [ -n "${DISPLAY:-}" ] || [ "${QT_QPA_PLATFORM:-}" = "offscreen" ]; then
  exec "${cmd[@]}"
fi

screenshot=
for arg in "$@"; do
  case "$arg" in --screenshot|--screenshot=*) screenshot=1 ;; esac
done
if [ -n "$screenshot" ]; then
  cat >&2 <<'TEXT'
No display (DISPLAY is not set): the host runs on a virtual X server (Xvfb),
takes its pictures and ends.
TEXT
else
  cat >&2 <<'TEXT'
No display (DISPLAY is not set): the host runs on a virtual X server
(Xvfb), where its windows cannot be seen. Ctrl+C ends it.
To see the windows, start it where there is a display: at the machine's
desktop, over "ssh -X", or with DISPLAY set to a display of your own.
To take pictures of them instead (the host ends after 2.5 seconds):
  scripts/start-host.sh --run-command DPUExport --screenshot ~/host.png
writes the card list to ~/host.png and the export dialog to
~/host-dialog.png.
TEXT
fi

xdir=$(mktemp -d "${TMPDIR:-/tmp}/dpuhost-x.XXXXXX")
xvfb=
host=
ending=
signalled=
stop_xvfb() {
  if [ -n "$xvfb" ]; then
    kill -TERM "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  rm -rf "$xdir"
}
trap stop_xvfb EXIT
# Ctrl+C reaches this script alone: the host, a background job, ignores
# SIGINT, and the X server runs in a session of its own. Ctrl+C, SIGTERM and
# SIGHUP are passed on to the host as SIGTERM, on which it closes its windows
# and ends as on "Выход".
end_host() {
  ending=1
  signalled=1
  if [ -n "$host" ]; then kill -TERM "$host" 2>/dev/null || true; fi
}
trap end_host INT TERM HUP

# The X server picks a free display itself and writes its number once it
# accepts connections; its cookie lets only this script's host connect.
cookie=$(mcookie)
auth="$xdir/Xauthority"
: >"$auth"
xauth -q -f "$auth" add :0 . "$cookie"
mkfifo "$xdir/display"
setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -auth "$auth" \
  3>"$xdir/display" 2>"$xdir/xvfb.log" </dev/null &
xvfb=$!
display=
read -r display <"$xdir/display" || true
[ -n "$ending" ] && exit 0
if [ -z "$display" ]; then
  echo "The virtual X server (Xvfb) did not start:" >&2
  cat "$xdir/xvfb.log" >&2
  exit 1
fi
xauth -q -f "$auth" add ":$display" . "$cookie"

DISPLAY=":$display" XAUTHORITY="$auth" "${cmd[@]}" &
host=$!
[ -n "$ending" ] && kill -TERM "$host" 2>/dev/null
status=0
while :; do
  signalled=
  status=0
  wait "$host" || status=$?
  # A wait cut short by a signal: the host is still ending.
  [ -n "$signalled" ] || break
done
# SIGTERM can end the host only before the first line of its main, which
# blocks it: the host had nothing open yet.
if [ -n "$ending" ] && [ "$status" -eq 143 ]; then status=0; fi
exit "$status"
