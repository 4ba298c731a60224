#!/usr/bin/env bash
# Whole-session scale measurement of the addressbook program.
#
# For n = 10^4, 10^5, 10^6 entries and each order of the data file (random,
# sorted and reverse name-key order) this generates data.txt in a temporary
# directory and times one whole session there: start, "1" (depth-first
# listing), "2" (breadth-first listing), "8" (save and exit), with standard
# output sent to /dev/null. Side by side, in the same run and on the same
# file, it times io_floor: read every line, write it once to a new file and
# twice to /dev/null, the bare I/O of such a session.
#
# Each timing is repeated (3 times by default) and the MINIMUM wall time is
# reported; peak RSS is the largest seen over the repeats. Wall time is
# taken around `/usr/bin/time -v`, which also gives the peak RSS ("Maximum
# resident set size"). After every session the script checks that the
# program exited successfully and saved data.txt with as many lines (and
# bytes) as the input.
#
# Usage: bench/scale.sh [--quick] [--reps N] [--phases]
#   --quick   only n = 10^4 and 10^5
#   --reps N  repeat each timing N times (default 3)
#   --phases  also time the phases of a session (load, listings, save,
#             freeing) on the largest books, with session_phases
# Needs nothing but a C++ toolchain, cmake and ninja; builds the bench
# configuration in build/bench when needed and installs GNU time if
# /usr/bin/time is missing.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build/bench"
sizes=(10000 100000 1000000)
orders=(random sorted reverse)
reps=3
phases=0

while (($#)); do
  case "$1" in
    --quick) sizes=(10000 100000) ;;
    --reps) reps="${2:?--reps needs a number}"; shift ;;
    --phases) phases=1 ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "scale.sh: unknown argument: $1" >&2; exit 2 ;;
  esac
  shift
done
[[ "$reps" =~ ^[1-9][0-9]*$ ]] || { echo "scale.sh: --reps must be a positive number" >&2; exit 2; }

log() { printf '%s\n' "$*" >&2; }

# ---- Tools

if [[ ! -x /usr/bin/time ]]; then
  log "installing GNU time (for /usr/bin/time -v)"
  if [[ $(id -u) -eq 0 ]]; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq time >/dev/null
  else
    sudo -n apt-get update -qq && sudo -n env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq time >/dev/null
  fi
fi
[[ -x /usr/bin/time ]] || { log "scale.sh: /usr/bin/time is still missing"; exit 1; }
((BASH_VERSINFO[0] >= 5)) || { log "scale.sh: needs bash 5 (EPOCHREALTIME)"; exit 1; }

# ---- Build (release, bench configuration)

if [[ ! -f "$build/build.ninja" ]]; then
  log "configuring $build"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DADDRESSBOOK_BENCH=ON \
    -DADDRESSBOOK_TESTS=OFF -DADDRESSBOOK_WERROR=ON >/dev/null
fi
cmake --build "$build" --target addressbook generate_data io_floor session_phases >/dev/null
program="$build/addressbook"
generate="$build/bench/generate_data"
floor="$build/bench/io_floor"
session_phases="$build/bench/session_phases"

# ---- Work area

work=$(mktemp -d "${TMPDIR:-/tmp}/addressbook-scale.XXXXXX")
trap 'rm -rf "$work"' EXIT
printf '1\n2\n8\n' >"$work/menu.txt"
timing="$work/time.txt"

# Runs "$@" under /usr/bin/time -v in directory $1 (the rest is the
# command), stdin from $STDIN_FILE, stdout to /dev/null. Sets WALL (seconds)
# and RSS_KB. Fails the script if the command fails.
measure() {
  local dir="$1"; shift
  local start end status=0
  start=$EPOCHREALTIME
  (cd "$dir" && /usr/bin/time -v -o "$timing" "$@" <"$STDIN_FILE" >/dev/null 2>"$work/stderr.txt") || status=$?
  end=$EPOCHREALTIME
  if ((status != 0)); then
    log "scale.sh: '$*' failed with status $status in $dir:"
    cat "$work/stderr.txt" >&2
    exit 1
  fi
  WALL=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }')
  RSS_KB=$(awk -F': *' '/Maximum resident set size/ { print $2 }' "$timing")
}

min() { awk -v a="$1" -v b="$2" 'BEGIN { print (b < a ? b : a) }'; }
max() { awk -v a="$1" -v b="$2" 'BEGIN { print (b > a ? b : a) }'; }

cpu_model=$(awk -F': *' '/^model name/ { print $2; exit }' /proc/cpuinfo 2>/dev/null || true)
[[ -n "$cpu_model" ]] || cpu_model=$(lscpu 2>/dev/null | awk -F': *' '/Model name/ { print $2; exit }')
commit=$(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)
if [[ -n "$(git -C "$root" status --porcelain -- src 2>/dev/null)" ]]; then
  commit="$commit (src/ modified)"
fi

echo "addressbook scale run, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "cores (nproc): $(nproc)"
echo "CPU model:     ${cpu_model:-unknown}"
echo "commit:        $commit"
echo "load average:  $(cut -d' ' -f1-3 /proc/loadavg) (other work on the machine skews timings)"
echo "work dir fs:   $(df -PT "$work" | awk 'NR == 2 { print $2 }') ($work)"
echo "session:       stdin \"1\\n2\\n8\\n\", stdout to /dev/null; wall = minimum of $reps runs,"
echo "               RSS = largest peak over those runs (/usr/bin/time -v)"
echo "floor:         io_floor on the same file (getline; each line to a new file + twice to"
echo "               /dev/null); it does no fsync, the program's save fsyncs file and directory"
echo

declare -A wall floor_wall rss phase_report
printf '%9s  %-8s %10s %10s %8s %10s %10s\n' n order wall_s floor_s ratio peak_MiB bytes/entry
printf '%9s  %-8s %10s %10s %8s %10s %10s\n' --------- -------- ---------- ---------- -------- ---------- ----------
for n in "${sizes[@]}"; do
  for order in "${orders[@]}"; do
    dir="$work/$order-$n"
    mkdir -p "$dir"
    "$generate" "$n" "$order" 1 >"$dir/input.txt"
    input_lines=$(wc -l <"$dir/input.txt")
    input_bytes=$(wc -c <"$dir/input.txt")
    ((input_lines == 8 * n)) || { log "scale.sh: generator wrote $input_lines lines for n=$n"; exit 1; }

    best=""; best_floor=""; peak=0
    for ((rep = 1; rep <= reps; rep++)); do
      # The session, on a fresh copy of the input.
      cp "$dir/input.txt" "$dir/data.txt"
      STDIN_FILE="$work/menu.txt" measure "$dir" "$program"
      best=$(if [[ -z "$best" ]]; then echo "$WALL"; else min "$best" "$WALL"; fi)
      peak=$(max "$peak" "$RSS_KB")
      [[ -f "$dir/data.txt" ]] || { log "scale.sh: no data.txt after the session (n=$n $order)"; exit 1; }
      saved_lines=$(wc -l <"$dir/data.txt")
      saved_bytes=$(wc -c <"$dir/data.txt")
      if ((saved_lines != input_lines || saved_bytes != input_bytes)); then
        log "scale.sh: saved data.txt has $saved_lines lines / $saved_bytes bytes," \
          "input $input_lines / $input_bytes (n=$n $order)"
        exit 1
      fi
      if compgen -G "$dir/data.txt.tmp-*" >/dev/null; then
        log "scale.sh: the save left a temporary file behind (n=$n $order)"; exit 1
      fi
      rm -f "$dir/data.txt"

      # The floor, on the same file.
      STDIN_FILE=/dev/null measure "$dir" "$floor" input.txt floor-out.txt
      best_floor=$(if [[ -z "$best_floor" ]]; then echo "$WALL"; else min "$best_floor" "$WALL"; fi)
      rm -f "$dir/floor-out.txt"
    done
    if ((phases)) && [[ "$n" == "${sizes[-1]}" ]]; then
      phase_report[$order]=$("$session_phases" "$dir/input.txt")
    fi
    wall[$n,$order]=$best
    floor_wall[$n,$order]=$best_floor
    rss[$n,$order]=$peak
    awk -v n="$n" -v o="$order" -v w="$best" -v f="$best_floor" -v kb="$peak" 'BEGIN {
      printf "%9d  %-8s %10.3f %10.3f %7.2fx %10.1f %10.0f\n", n, o, w, f, w / f, kb / 1024, kb * 1024 / n
    }'
    rm -rf "$dir"
  done
done

n=${sizes[-1]}
if ((phases)); then
  echo
  echo "phases of one session at n=$n (session_phases, one run each):"
  for order in "${orders[@]}"; do
    echo " $order"
    echo "${phase_report[$order]}"
  done
fi

# ---- Targets, on the largest book of this run

echo
if ((n != 1000000)); then
  echo "targets (set for 10^6 entries; shown for this run's largest, n=$n):"
else
  echo "targets at n=$n:"
fi
awk -v r="${wall[$n,random]}" -v s="${wall[$n,sorted]}" -v v="${wall[$n,reverse]}" \
    -v f="${floor_wall[$n,random]}" -v n="$n" \
    -v kr="${rss[$n,random]}" -v ks="${rss[$n,sorted]}" -v kv="${rss[$n,reverse]}" 'BEGIN {
  verdict = "met"
  check("sorted / random time", s / r, 1.25, "x")
  check("reverse / random time", v / r, 1.25, "x")
  check("random session / io floor", r / f, 8, "x")
  k = kr; if (ks > k) k = ks; if (kv > k) k = kv
  check("peak RSS bytes per entry (worst order)", k * 1024 / n, 450, "")
  printf "  (random session / io floor: the aim is 4x)\n"
}
function check(what, value, limit, unit) {
  printf "  %-40s %8.2f%s  (at most %g%s)  %s\n", what, value, unit, limit, unit, (value <= limit ? "met" : "NOT MET")
}'
