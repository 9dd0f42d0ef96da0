#!/usr/bin/env bash
# Fresh machine to the main job: installs packages, builds, and starts the
# stand-in host with the plug-in on embedded demo data. Without a display it
# runs under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh dev
exec scripts/start-host.sh "$@"
