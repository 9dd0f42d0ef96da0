#!/usr/bin/env bash
# Fresh machine to the main job: installs the packages that are missing
# (asking for sudo when not run as root), builds, and starts the stand-in host
# with the plug-in on embedded demo data. Without a display it runs under a
# virtual X server. The build, the demo and the host's settings belong to the
# user who runs it: run it as yourself, without sudo.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
  echo "Run through sudo: the build and the demo will belong to root. Without sudo they are $SUDO_USER's (the script asks for sudo itself when packages are missing)." >&2
fi
scripts/install-deps.sh
scripts/build.sh dev
exec scripts/start-host.sh "$@"
