#!/usr/bin/env bash
# Starts the stand-in host from the dev build (demo data under build/dev/demo).
# Without a display it runs under a virtual X server (xvfb-run), where its
# windows cannot be seen: it says so, and how to see them.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/dev/bin
cmd=("$bin/dpuhost" --plugins "$bin" --data build/dev/demo "$@")
if [ -z "${DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then
  cat >&2 <<'TEXT'
No display (DISPLAY is not set): the host runs on a virtual X server
(xvfb-run), where its windows cannot be seen. Ctrl+C ends it.
To see the windows, start it where there is a display: at the machine's
desktop, over "ssh -X", or with DISPLAY set to a display of your own.
To take pictures of them instead (the host ends after 2.5 seconds):
  scripts/start-host.sh --run-command DPUExport --screenshot /tmp/host.png
writes the card list to /tmp/host.png and the export dialog to
/tmp/host-dialog.png.
TEXT
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "${cmd[@]}"
fi
exec "${cmd[@]}"
