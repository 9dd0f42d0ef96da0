#!/usr/bin/env bash
# Fresh machine to passing tests: installs the packages that are missing
# (asking for sudo when not run as root), builds, runs every test, then builds
# and runs the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer (preset "asan", build/asan), then runs each fuzz
# target for 30 s. The builds belong to the user who runs it: run it as
# yourself, without sudo.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh dev
ctest --preset dev
scripts/build.sh asan
scripts/ctest-asan.sh
scripts/fuzz.sh --seconds 30
