#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz (clang's libFuzzer under AddressSanitizer and UBSan) in
# the checked build folder (scripts/build.sh --checked) and runs them.
#   scripts/fuzz.sh [TARGET|all] [SECONDS]   one target, or each in turn (default: all, 60 s each)
#   scripts/fuzz.sh --check                  each target over its seeds, then a few seconds of
#                                            fuzzing: what scripts/test.sh runs
#   scripts/fuzz.sh --list                   the targets
# FUZZ_MAX_RUNS=<n> also ends each run after n executions; FUZZ_NO_BUILD=1 runs the targets as
# they were last built (a long run goes on while the sources change).
# A run grows <build>/corpus/<target> from the seeds in tests/fuzz/corpus/<target> and leaves any
# crashing, hanging or leaking input in <build>/findings/<target>/, its log in <build>/logs.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${FUZZ_BUILD_DIR:-$ROOT/build-sanitize}"
SEEDS="$ROOT/tests/fuzz/corpus"

MODE=run
case "${1:-}" in
  --check) MODE=check; shift ;;
  --list) MODE=list; shift ;;
esac
TARGET="${1:-all}"
SECONDS_EACH="${2:-60}"

if [ -z "${FUZZ_NO_BUILD:-}" ]; then
  "$ROOT/scripts/setup.sh" --test
  BUILD_DIR="$BUILD_DIR" "$ROOT/scripts/build.sh" --checked fuzzers >/dev/null
fi

mapfile -t TARGETS < <(cd "$BUILD_DIR/bin" && ls fuzz_* | sort)
if [ "$MODE" = list ]; then printf '%s\n' "${TARGETS[@]}"; exit 0; fi
if [ "$TARGET" != all ]; then
  [ -x "$BUILD_DIR/bin/$TARGET" ] || { echo "No fuzz target $TARGET (scripts/fuzz.sh --list)"; exit 2; }
  TARGETS=("$TARGET")
fi

# A leak, an out-of-bounds access or undefined behaviour ends the run with its report.
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# The interpreter frees all it holds when destroyed, so that its leaks would be ours.
export PERL_DESTRUCT_LEVEL=2

# Runs one target; prints "<target>: <runs> runs, cov <c> ft <f>, <n> findings".
fuzz() {
  local t="$1" seconds="$2" corpus="$3"
  local findings="$BUILD_DIR/findings/$t" log="$BUILD_DIR/logs/$t.log"
  mkdir -p "$corpus" "$findings" "$BUILD_DIR/logs"
  local status=0
  # stdout closed: the parsers' own messages are not the fuzzer's output.
  "$BUILD_DIR/bin/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -close_fd_mask=1 \
    -print_final_stats=1 -runs="${FUZZ_MAX_RUNS:--1}" -artifact_prefix="$findings/" "$corpus" "$SEEDS/$t" >"$log" 2>&1 || status=$?
  local done_line runs
  done_line="$(grep -E '^#[0-9]+[[:space:]]+(DONE|pulse|NEW|REDUCE|INITED)' "$log" | tail -1)"
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
  printf '%s: %s runs, %s, %d findings\n' "$t" "${runs:-?}" \
    "$(sed -E 's/.*(cov: [0-9]+ ft: [0-9]+).*/\1/' <<<"$done_line")" "$(find "$findings" -type f | wc -l)"
  if ((status)); then
    echo "$t FAILED (exit $status), see $log:"
    grep -E 'ERROR|SUMMARY|Test unit written' "$log" | head -5
    return 1
  fi
}

failed=0
if [ "$MODE" = check ]; then
  # The short runs are independent and each keeps one core busy: as many at once as there are
  # cores, their reports printed in the targets' order.
  results="$(mktemp -d "${TMPDIR:-/tmp}/fuzzcheck-XXXXXX")"
  for t in "${TARGETS[@]}"; do
    mkdir -p "$SEEDS/$t"
    while (($(jobs -rp | wc -l) >= $(nproc))); do wait -n || true; done
    (
      scratch="$(mktemp -d "$results/$t.XXXXXX")"
      status=0
      fuzz "$t" 3 "$scratch" >"$results/$t.out" 2>&1 || status=1
      rm -rf "$scratch"
      echo "$status" >"$results/$t.status"
    ) &
  done
  wait
  for t in "${TARGETS[@]}"; do
    cat "$results/$t.out"
    [ "$(cat "$results/$t.status" 2>/dev/null)" = 0 ] || failed=1
  done
  rm -rf "$results"
  exit "$failed"
fi
for t in "${TARGETS[@]}"; do
  mkdir -p "$SEEDS/$t"
  fuzz "$t" "$SECONDS_EACH" "$BUILD_DIR/corpus/$t" || failed=1
done
exit "$failed"
