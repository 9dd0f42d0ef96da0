#!/usr/bin/env bash
# Starts the stand-in host from the dev build (demo data under build/dev/demo).
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/dev/bin
cmd=("$bin/dpuhost" --plugins "$bin" --data build/dev/demo "$@")
if [ -z "${DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "${cmd[@]}"
fi
exec "${cmd[@]}"
