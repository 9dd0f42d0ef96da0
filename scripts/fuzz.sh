#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz": clang, ASan, UBSan, in
# build/fuzz) and runs each for the given time, starting from its corpus in
# fuzz/<target>/corpus. Inputs found on the way go to build/fuzz/corpus/<target>;
# a crash, a sanitizer report, a leak or a hang is written to
# build/fuzz/findings/<target>/ and makes the script exit non-zero.
#
#   scripts/fuzz.sh [--seconds N] [target ...]     (default: 30 s, every target)
#   targets: filter ini registry report fileversion
set -uo pipefail
cd "$(dirname "$0")/.."

seconds=30
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="${2:?--seconds needs a number}"; shift 2 ;;
    --seconds=*) seconds="${1#*=}"; shift ;;
    -h|--help) sed -n '2,10p' "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done
[ ${#targets[@]} -eq 0 ] && targets=(filter ini registry report fileversion)

set -e
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
set +e

export QT_QPA_PLATFORM=offscreen
# Targets that read files get each input through a temporary file: in memory
# when the machine has a shared-memory folder (many times faster than a disk).
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR="${FUZZ_TMPDIR:-/dev/shm}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

failed=()
summary=()
for t in "${targets[@]}"; do
  bin="build/fuzz/bin/fuzz_$t"
  [ -x "$bin" ] || { echo "fuzz.sh: no target \"$t\"" >&2; failed+=("$t"); continue; }
  work="build/fuzz/corpus/$t"
  findings="build/fuzz/findings/$t"
  mkdir -p "$work" "$findings"
  dict=()
  [ -f "fuzz/$t/$t.dict" ] && dict=("-dict=fuzz/$t/$t.dict")
  log="build/fuzz/findings/$t.log"
  start=$(date +%s)
  "$bin" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/" "${dict[@]}" "$work" "fuzz/$t/corpus" >"$log" 2>&1
  rc=$?
  ran=$(( $(date +%s) - start ))
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  if [ $rc -eq 0 ]; then
    summary+=("$t: ${ran} s, ${runs:-?} inputs, no finding")
  else
    summary+=("$t: FINDING after ${ran} s (exit $rc), see $log and $findings/")
    failed+=("$t")
    tail -n 40 "$log" >&2
  fi
done

echo "Fuzzing, ${seconds} s per target:"
printf '  %s\n' "${summary[@]}"
[ ${#failed[@]} -eq 0 ]
