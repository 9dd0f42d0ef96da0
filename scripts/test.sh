#!/usr/bin/env bash
# Fresh machine to passing tests: installs packages, builds, runs every test,
# then runs each fuzz target for 30 s.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh dev
ctest --preset dev
scripts/fuzz.sh --seconds 30
