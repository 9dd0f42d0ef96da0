#!/usr/bin/env bash
# Runs the suite of the sanitizer build (preset "asan").
#
# LeakSanitizer stops every thread at exit to scan it, and that scan itself
# sometimes crashes ("Tracer caught signal 11", "LeakSanitizer has encountered
# a fatal error"): a fault of the sanitizer runtime, not a finding in our code,
# and it fails a test whose body passed. When every failed test failed that
# way, those tests are run once more; any other failure stands as it is.
set -uo pipefail
cd "$(dirname "$0")/.."
log=build/asan/ctest-output.log
ctest --preset asan --output-log "$log" && exit 0
failed_list=build/asan/Testing/Temporary/LastTestsFailed.log
failed=$(grep -c . "$failed_list" || true)
tracer=$(grep -c "LeakSanitizer has encountered a fatal error" "$log" || true)
if [ "$failed" -gt 0 ] && [ "$tracer" -ge "$failed" ]; then
  echo "== $failed test(s) failed only by the leak checker's own crash; running them once more"
  exec ctest --preset asan --rerun-failed
fi
exit 1
