#!/usr/bin/env bash
# Runs every fuzz target for a bounded time, side by side, each on a copy of
# its seed corpus (the corpus in the repository never grows), and prints
# per target the executions per second, the total executions and the corpus
# size reached. Exits non-zero if any target finds anything: a crash, a
# failed check, a sanitizer report, a leak, a timeout or running out of
# memory. On a finding the scratch directory with the log and the input is
# kept and its path printed.
#
# Usage: fuzz/run.sh BUILD_DIR SECONDS
set -euo pipefail

if (($# != 2)); then
  echo "usage: $0 BUILD_DIR SECONDS" >&2
  exit 2
fi
build=$1
seconds=$2
if ! [[ $seconds =~ ^[1-9][0-9]*$ ]]; then
  echo "SECONDS must be a positive whole number, not '$seconds'" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)

# target:max_len, the largest input in bytes; every input is a whole data
# file or a whole session, so this bounds the work per input.
targets=(data_file:4096 dialogue:4096)

# The targets write and fsync a data file on every input: keep that in
# memory when a tmpfs is at hand.
if [[ -d /dev/shm && -w /dev/shm ]]; then
  scratch_base=/dev/shm
else
  scratch_base=${TMPDIR:-/tmp}
fi
work=$(mktemp -d "$scratch_base/addressbook-fuzz-run.XXXXXX")
keep=0
cleanup() { if ((keep == 0)); then rm -rf "$work"; fi; }
trap cleanup EXIT

binary_of() {
  local name=fuzz_$1 candidate
  for candidate in "$build/fuzz/$name" "$build/$name"; do
    if [[ -x $candidate ]]; then
      echo "$candidate"
      return 0
    fi
  done
  echo "fuzz target $name not found under $build (build it with the fuzz preset)" >&2
  return 1
}

declare -A binaries pids
for entry in "${targets[@]}"; do
  target=${entry%%:*}
  binaries[$target]=$(binary_of "$target")
done
for entry in "${targets[@]}"; do
  target=${entry%%:*}
  max_len=${entry##*:}
  binary=${binaries[$target]}
  dir=$work/$target
  mkdir -p "$dir/corpus" "$dir/artifacts" "$dir/tmp"
  cp -R "$here/corpus/$target/." "$dir/corpus/"
  TMPDIR=$dir/tmp "$binary" "$dir/corpus" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
    -print_final_stats=1 -artifact_prefix="$dir/artifacts/" \
    >"$dir/log" 2>&1 &
  pids[$target]=$!
done

status=0
printf '%-10s %10s %14s %8s %8s  %s\n' target exec/s executions corpus rss_mb result
for entry in "${targets[@]}"; do
  target=${entry%%:*}
  dir=$work/$target
  rc=0
  wait "${pids[$target]}" || rc=$?
  final_stat() { sed -n "s/^stat::$1: *//p" "$dir/log" | tail -n 1; }
  execs=$(final_stat number_of_executed_units)
  per_second=$(final_stat average_exec_per_sec)
  rss=$(final_stat peak_rss_mb)
  corpus=$(find "$dir/corpus" -type f | wc -l)
  findings=$(find "$dir/artifacts" -type f | wc -l)
  result=ok
  if ((rc != 0 || findings != 0)); then
    result="FINDING (exit $rc, $findings input(s) in $dir/artifacts)"
    status=1
  fi
  printf '%-10s %10s %14s %8s %8s  %s\n' "$target" "${per_second:-?}" "${execs:-?}" \
    "$corpus" "${rss:-?}" "$result"
done

if ((status != 0)); then
  keep=1
  for entry in "${targets[@]}"; do
    target=${entry%%:*}
    dir=$work/$target
    if [[ -n $(find "$dir/artifacts" -type f) ]] || ! grep -q '^Done ' "$dir/log"; then
      printf '\n==== %s: end of %s\n' "$target" "$dir/log"
      tail -n 60 "$dir/log"
    fi
  done
  printf '\nfuzzing found problems; logs and inputs kept in %s\n' "$work"
fi
exit "$status"
