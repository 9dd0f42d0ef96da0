#!/usr/bin/env bash
# Fresh machine to passing tests: installs packages, builds, runs every test,
# then builds and runs the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer (preset "asan", build/asan), then runs each fuzz
# target for 30 s.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh dev
ctest --preset dev
scripts/build.sh asan
scripts/ctest-asan.sh
scripts/fuzz.sh --seconds 30
