#!/usr/bin/env bash
# Fuzzes one target for a while, continuing from its own corpus, then prints
# the executions of this run and of every run so far, and any finding.
#
#   scripts/fuzz.sh <target> <seconds> [libFuzzer arguments...]
#   scripts/fuzz.sh <target> merge
#
# Targets (built by scripts/build.sh when clang is installed):
#   mdparser_fuzz  frameloop_fuzz  htmltomarkdown_fuzz  pageroundtrip_fuzz
# The targets are taken from ${PENNARO_FUZZ_BIN:-<build>/fuzz-build/fuzz};
# the corpus, the log, the findings and the running total live in
# ${PENNARO_FUZZ_WORK:-<build>/fuzz-work}/<target>. The seed corpus in the
# source tree is read, never written. Runs at the lowest priority (or at the
# niceness in PENNARO_FUZZ_NICE); several runs of the same target may share
# the work directory at once.
#
# Leaks are not looked for (libFuzzer would run again every input that ends
# with more allocations than frees, as the Qt targets' caches make many), and
# the corpus directory is read again once a minute, not every second: both
# cost a good part of a run's time. Inputs that a run replaced by shorter
# ones stay in the corpus of an earlier run; "merge" (with no run of the
# target going) keeps only the inputs that add coverage, which every run
# reads at its start.
#
# libFuzzer's scheduler favours inputs that hit rare features, and by default
# a feature is rare until it has been hit 255 times. After every run it looks
# each feature the run hit up in the list of rare ones, entry by entry: with
# the round trip's 48,000 features that list held most of them and the
# look-ups took half of the time. Here a feature is rare until hit 8 times
# (the 100 rarest still count as rare).
#
# Allocation stacks are left out of sanitizer reports (a third of the time of
# a run went to recording them); run the target on the finding alone for a
# report with them:  ASAN_OPTIONS=detect_leaks=0 <target> <finding>
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${PENNARO_BUILD_DIR:-$root/build}
if [ $# -lt 2 ]; then
  sed -n '2,34p' "$0" >&2
  exit 2
fi
target=$1
seconds=$2
shift 2
md=$root/modules/qmarkdown/tests/fuzz
case $target in
  mdparser_fuzz)       seeds=$md/corpus;                 max_len=4096 ;;
  htmltomarkdown_fuzz) seeds=$md/html_corpus;            max_len=4096 ;;
  pageroundtrip_fuzz)  seeds=$md/page_corpus;            max_len=2048 ;;
  frameloop_fuzz)      seeds=$root/src/sync/tests/fuzz/corpus; max_len=70000 ;;
  *) echo "fuzz.sh: unknown target $target" >&2; exit 2 ;;
esac
binary=${PENNARO_FUZZ_BIN:-$build/fuzz-build/fuzz}/$target
if [ ! -x "$binary" ]; then
  echo "fuzz.sh: $binary is not built (clang-14 and scripts/build.sh)" >&2
  exit 2
fi
work=${PENNARO_FUZZ_WORK:-$build/fuzz-work}/$target
mkdir -p "$work/corpus" "$work/findings"
niceness=${PENNARO_FUZZ_NICE:-19}
log=$work/run-$(date -u +%Y%m%dT%H%M%S)-$$.log
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0:quarantine_size_mb=4:malloc_fill_byte=0:max_malloc_fill_size=0:malloc_context_size=0

if [ "$seconds" = merge ]; then
  rm -rf "$work/corpus.merged"
  mkdir "$work/corpus.merged"
  nice -n "$niceness" "$binary" -merge=1 -max_len=$max_len "$work/corpus.merged" "$work/corpus" "$seeds" \
    > "$log" 2>&1
  rm -rf "$work/corpus.before-merge"
  mv "$work/corpus" "$work/corpus.before-merge"
  mv "$work/corpus.merged" "$work/corpus"
  rm -rf "$work/corpus.before-merge"
  echo "$target: corpus of $(ls "$work/corpus" | wc -l) inputs; log $log"
  exit 0
fi

set +e
nice -n "$niceness" "$binary" -max_total_time="$seconds" -max_len=$max_len -print_final_stats=1 \
    -detect_leaks=0 -reload=60 -entropic_feature_frequency_threshold=8 \
    -artifact_prefix="$work/findings/" "$@" "$work/corpus" "$seeds" > "$log" 2>&1
status=$?
set -e

# The final statistics or the last progress line, whichever counts more: a
# run in fork mode stopped by a signal prints statistics of its own process
# only (no executions), and one that ends after a finding prints none.
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
progress=$(grep -a -o '^#[0-9]*' "$log" | tail -1 | tr -d '#')
runs=$(( ${runs:-0} > ${progress:-0} ? ${runs:-0} : ${progress:-0} ))
# The total is kept per target across runs, under a lock for runs at once.
total=$(flock "$work/total" sh -c \
  'total=$(( $(cat "$1" 2>/dev/null || echo 0) + $2 )); echo $total > "$1"; echo $total' \
  sh "$work/total" "$runs")
coverage=$(grep -a -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -1)
echo "$target: $runs executions this run, $total in all; $coverage; log $log"
if [ $status -ne 0 ]; then
  echo "$target: finding (exit $status): $(ls -t "$work/findings" | head -1)" >&2
  exit 1
fi
