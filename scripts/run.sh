#!/usr/bin/env bash
# Fresh machine to the main job: installs the packages that are missing
# (asking for sudo when not run as root), builds, and starts the stand-in host
# with the plug-in on embedded demo data. Without a display it runs under a
# virtual X server. The build, the demo and the host's settings belong to the
# user who runs it: run it as yourself, without sudo.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh dev
exec scripts/start-host.sh "$@"
