#!/usr/bin/env bash
# Whole-session scale measurement of the addressbook program.
#
# For n = 10^4, 10^5, 10^6 entries and each order of the data file (random,
# sorted and reverse name-key order) this generates data.txt in a temporary
# directory and times one whole session there: start, "1" (depth-first
# listing), "2" (breadth-first listing), "6" (add an entry), "7" (delete it
# again), "8" (save and exit: the book was changed, so it is saved), with
# standard output sent to /dev/null. Side by side, in the same run and on the same
# file, it times io_floor: read the file line by line, write the same bytes
# once to a new file and twice to /dev/null in large blocks and fsync the
# new file, the bare I/O of such a session. It also times, with
# first_prompt, how long the program takes from its start to its first
# "Option: " prompt on standard output (a session of just "8").
#
# Each timing is repeated (3 times by default) and the MINIMUM wall time is
# reported, and beside it the minimum CPU time (user and system) of the
# session, which other work on the machine disturbs less; peak RSS is the
# largest seen over the repeats. Wall time is taken around `/usr/bin/time
# -v`, which also gives the CPU times and the peak RSS ("Maximum resident
# set size"). After every session the script checks that the program
# exited successfully and saved data.txt with as many lines (and bytes) as
# the input.
#
# With --abook, and abook installed, it then times a program people use for
# the same job: the largest random-order book written in abook's own file
# format (the sections abook itself writes when it exports a book), and
# `abook --convert` from that file to CSV, which reads the whole book and
# writes it out (no sort, no tree, no fsync), beside a session of this
# build that adds an entry, deletes it and saves ("6", "7", "8": load and
# save) on the same entries. The two take turns,
# one pair per repeat; it prints the minimum of each and their ratio.
#
# Usage: bench/scale.sh [--quick] [--orders "ORDER..."] [--reps N] [--phases]
#                       [--compare PROGRAM]... [--abook]
#   --quick   only n = 10^4 and 10^5
#   --orders "ORDER..."  only these orders of random, sorted and reverse
#             (the targets need all three)
#   --reps N  repeat each timing N times (default 3)
#   --phases  also time the phases of a session (load, listings, save,
#             freeing) on the largest books, with session_phases
#   --compare PROGRAM  also time another build of addressbook (an older
#             commit, say) on the same files in the same run, taking turns
#             (each build first in its share of the repeats), and print
#             its figures in a row under this build's, with its
#             wall time over this build's; may be given more than once
#   --abook   also time abook 0.6's --convert beside session "8" (needs
#             /usr/bin/abook; an error without it)
# Needs nothing but a C++ toolchain, cmake and ninja; builds the bench
# preset in build/bench and installs GNU time if /usr/bin/time is missing.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build/bench"
sizes=(10000 100000 1000000)
orders=(random sorted reverse)
reps=3
phases=0
compares=()
abook=0

while (($#)); do
  case "$1" in
    --quick) sizes=(10000 100000) ;;
    --orders) read -ra orders <<<"${2:?--orders needs a list}"; shift ;;
    --reps) reps="${2:?--reps needs a number}"; shift ;;
    --phases) phases=1 ;;
    --compare) compares+=("$(realpath "${2:?--compare needs a program}")"); shift ;;
    --abook) abook=1 ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "scale.sh: unknown argument: $1" >&2; exit 2 ;;
  esac
  shift
done
[[ "$reps" =~ ^[1-9][0-9]*$ ]] || { echo "scale.sh: --reps must be a positive number" >&2; exit 2; }
if ((abook)) && ! command -v abook >/dev/null; then
  echo "scale.sh: --abook needs abook installed (Debian package abook)" >&2; exit 2
fi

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

(cd "$root" && cmake --preset bench >/dev/null)
cmake --build "$build" --target addressbook generate_data io_floor first_prompt session_phases >/dev/null
program="$build/addressbook"
generate="$build/bench/generate_data"
floor="$build/bench/io_floor"
first_prompt="$build/bench/first_prompt"
session_phases="$build/bench/session_phases"
for compare in "${compares[@]}"; do
  [[ -x "$compare" ]] || { log "scale.sh: $compare is not a program"; exit 2; }
done
programs=("$program" "${compares[@]}")  # this build first

# ---- Work area

work=$(mktemp -d "${TMPDIR:-/tmp}/addressbook-scale.XXXXXX")
trap 'rm -rf "$work"' EXIT
# An entry added and deleted again, so that "8" saves the book; the
# session proper lists the book both ways first.
printf '6\nZzscale\nZzscale\nStreet\nCity\nST\n00000\n1\n1\n2000\n555-0000\nnew\n7\nZzscale\nZzscale\n8\n' \
  >"$work/change.txt"
{ printf '1\n2\n'; cat "$work/change.txt"; } >"$work/menu.txt"
printf '8\n' >"$work/leave.txt"
timing="$work/time.txt"

# Runs "$@" under /usr/bin/time -v in directory $1 (the rest is the
# command), stdin from $STDIN_FILE, stdout to /dev/null. Sets WALL (seconds)
# RSS_KB and CPU (user and system seconds). Fails the script if the command
# fails.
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
  CPU=$(awk -F': *' '/(User|System) time \(seconds\)/ { cpu += $2 } END { printf "%.6f", cpu }' "$timing")
}

# Runs $2 under first_prompt in directory $1 on a fresh copy of input.txt
# with "8" as input; sets PROMPT (seconds to the first "Option: ").
measure_prompt() {
  cp "$1/input.txt" "$1/data.txt"
  PROMPT=$(cd "$1" && "$first_prompt" "$2" <"$work/leave.txt" 2>"$work/stderr.txt") || {
    log "scale.sh: first_prompt '$2' failed in $1:"; cat "$work/stderr.txt" >&2; exit 1
  }
  rm -f "$1/data.txt"
}

# One session of program $2 in directory $1 on a fresh copy of input.txt,
# with its checks; sets WALL and RSS_KB. Its input is menu.txt, or the file $3.
session() {
  local dir="$1" prog="$2"
  cp "$dir/input.txt" "$dir/data.txt"
  STDIN_FILE="${3:-$work/menu.txt}" measure "$dir" "$prog"
  [[ -f "$dir/data.txt" ]] || { log "scale.sh: no data.txt after the session (n=$n $order)"; exit 1; }
  saved_lines=$(wc -l <"$dir/data.txt")
  saved_bytes=$(wc -c <"$dir/data.txt")
  if ((saved_lines != input_lines || saved_bytes != input_bytes)); then
    log "scale.sh: saved data.txt has $saved_lines lines / $saved_bytes bytes," \
      "input $input_lines / $input_bytes (n=$n $order, $prog)"
    exit 1
  fi
  if compgen -G "$dir/.data.txt.addressbook-*" >/dev/null; then
    log "scale.sh: the save left a temporary file behind (n=$n $order)"; exit 1
  fi
  rm -f "$dir/data.txt"
}

# abook's own file (what abook writes when it exports a book: a [format]
# section, then one numbered section of field=value lines per entry) for
# the records of data file $1: the name line as its name, the street, city,
# state and zip as its address, the phone number as its phone, the status
# as its notes and the birth date as its anniversary.
abook_file() {
  awk 'BEGIN { printf "# abook addressbook file\n\n[format]\nprogram=abook\nversion=0.6.1\n\n\n" }
    { line[(NR - 1) % 8] = $0 }
    NR % 8 == 0 {
      split(line[1], date, " ")
      printf "[%d]\nname=%s\naddress=%s\ncity=%s\nstate=%s\nzip=%s\nphone=%s\nnotes=%s\n", \
        NR / 8 - 1, line[0], line[2], line[3], line[4], line[5], line[6], line[7]
      printf "anniversary=%04d-%02d-%02d\n\n", date[3], date[1], date[2]
    }' "$1"
}

# Pairs of (session "8" of this build, abook --convert to CSV) on the book
# in directory $1, taking turns; sets ABOOK_REPORT.
abook_pairs() {
  local dir="$1" ours="" theirs="" rep csv_lines
  abook_file "$dir/input.txt" >"$dir/book.abook"
  mkdir -p "$work/abook-home"  # no abookrc of the person running this
  for ((rep = 1; rep <= reps; rep++)); do
    session "$dir" "$program" "$work/change.txt"
    ours=$(if [[ -z "$ours" ]]; then echo "$WALL"; else min "$ours" "$WALL"; fi)
    STDIN_FILE=/dev/null measure "$dir" env HOME="$work/abook-home" abook --convert \
      --informat abook --infile book.abook --outformat csv --outfile book.csv
    theirs=$(if [[ -z "$theirs" ]]; then echo "$WALL"; else min "$theirs" "$WALL"; fi)
    csv_lines=$(wc -l <"$dir/book.csv")
    ((csv_lines == n)) || { log "scale.sh: abook wrote $csv_lines CSV lines for n=$n"; exit 1; }
    rm -f "$dir/book.csv"
  done
  ABOOK_REPORT=$(awk -v n="$n" -v a="$ours" -v b="$theirs" \
      -v ours="$(wc -c <"$dir/input.txt")" -v theirs="$(wc -c <"$dir/book.abook")" 'BEGIN {
    printf "  %-50s %7.3f s  (data.txt, %5.1f MB)\n", "addressbook, session \"6 7 8\" (load, save)", a, ours / 1e6
    printf "  %-50s %7.3f s  (abook file, %5.1f MB)\n", "abook --convert --informat abook --outformat csv", b, theirs / 1e6
    printf "  %-50s %7.2fx\n", "ratio (addressbook / abook)", a / b
  }')
  ABOOK_RATIO=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { print a / b }')
  rm -f "$dir/book.abook"
}

# One session and one first-prompt timing of program number $1 of
# $programs, kept in b_wall, b_cpu, b_peak and b_prompt at that number.
timed_sessions() {
  local p="$1"
  session "$dir" "${programs[p]}"
  b_wall[p]=$(if [[ -z "${b_wall[p]:-}" ]]; then echo "$WALL"; else min "${b_wall[p]}" "$WALL"; fi)
  b_cpu[p]=$(if [[ -z "${b_cpu[p]:-}" ]]; then echo "$CPU"; else min "${b_cpu[p]}" "$CPU"; fi)
  b_peak[p]=$(max "${b_peak[p]:-0}" "$RSS_KB")
  measure_prompt "$dir" "${programs[p]}"
  b_prompt[p]=$(if [[ -z "${b_prompt[p]:-}" ]]; then echo "$PROMPT"; else min "${b_prompt[p]}" "$PROMPT"; fi)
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
echo "session:       stdin \"1 2 6 (an entry) 7 (that entry) 8\", stdout to /dev/null;"
echo "               wall = minimum of $reps runs,"
echo "               RSS = largest peak over those runs (/usr/bin/time -v)"
echo "floor:         io_floor on the same file (read by lines; the same bytes once to a new"
echo "               file, fsynced, and twice to /dev/null, in 1 MiB blocks)"
echo "prompt:        seconds from start to the first \"Option: \" (first_prompt, minimum)"
for compare in "${compares[@]}"; do
  echo "compared with: $compare (a row of its own, vs_this = its wall / this build's)"
done
echo

declare -A wall floor_wall prompt rss phase_report
header=(n order wall_s cpu_s floor_s ratio prompt_s peak_MiB bytes/entry)
format='%9s  %-16s %8s %8s %8s %7s %8s %8s %7s'
((${#compares[@]} == 0)) || { header+=(vs_this); format+=' %7s'; }
# shellcheck disable=SC2059
printf "$format\n" "${header[@]}"
for n in "${sizes[@]}"; do
  for order in "${orders[@]}"; do
    dir="$work/$order-$n"
    mkdir -p "$dir"
    "$generate" "$n" "$order" 1 >"$dir/input.txt"
    input_lines=$(wc -l <"$dir/input.txt")
    input_bytes=$(wc -c <"$dir/input.txt")
    ((input_lines == 8 * n)) || { log "scale.sh: generator wrote $input_lines lines for n=$n"; exit 1; }

    best_floor=""
    b_wall=(); b_cpu=(); b_prompt=(); b_peak=()
    for ((rep = 1; rep <= reps; rep++)); do
      # The programs and the floor take turns, so that a busy spell on the
      # machine falls on all of them alike, and each build goes first in
      # its share of the repeats, as the first run of a turn reads slow.
      for ((k = 0; k < ${#programs[@]}; k++)); do
        timed_sessions $(((k + rep - 1) % ${#programs[@]}))
      done

      STDIN_FILE=/dev/null measure "$dir" "$floor" input.txt floor-out.txt
      best_floor=$(if [[ -z "$best_floor" ]]; then echo "$WALL"; else min "$best_floor" "$WALL"; fi)
      rm -f "$dir/floor-out.txt"
    done
    best=${b_wall[0]}; best_cpu=${b_cpu[0]}; best_prompt=${b_prompt[0]}; peak=${b_peak[0]}
    if ((phases)) && [[ "$n" == "${sizes[-1]}" ]]; then
      phase_report[$order]=$("$session_phases" "$dir/input.txt")
    fi
    if ((abook)) && [[ "$n" == "${sizes[-1]}" && "$order" == random ]]; then
      abook_pairs "$dir"
    fi
    wall[$n,$order]=$best
    prompt[$n,$order]=$best_prompt
    floor_wall[$n,$order]=$best_floor
    rss[$n,$order]=$peak
    row() {  # label wall cpu prompt kb [vs_this]
      awk -v n="$n" -v o="$1" -v w="$2" -v u="$3" -v f="$best_floor" -v p="$4" -v kb="$5" -v vs="${6:-}" 'BEGIN {
        printf "%9d  %-16s %8.3f %8.3f %8.3f %6.2fx %8.3f %8.1f %7.0f", n, o, w, u, f, w / f, p, kb / 1024, kb * 1024 / n
        if (vs != "") printf " %6.3fx", vs
        printf "\n"
      }'
    }
    row "$order" "$best" "$best_cpu" "$best_prompt" "$peak" "$( ((${#compares[@]} == 0)) || echo 1)"
    for ((p = 1; p < ${#programs[@]}; p++)); do
      label=$(basename "$(dirname "${programs[p]}")")
      row "  ${label:0:14}" "${b_wall[p]}" "${b_cpu[p]}" "${b_prompt[p]}" "${b_peak[p]}" \
        "$(awk -v a="${b_wall[p]}" -v b="$best" 'BEGIN { print a / b }')"
    done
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

if ((abook)); then
  echo
  echo "abook $(dpkg-query -W -f='${Version}' abook 2>/dev/null || echo '(version unknown)')," \
    "random order, n=$n, minimum of $reps alternating pairs:"
  echo "$ABOOK_REPORT"
fi

# ---- Targets, on the largest book of this run

[[ " ${orders[*]} " == *" random "*" sorted "*" reverse "* ]] || exit 0
echo
if ((n != 1000000)); then
  echo "targets (set for 10^6 entries; shown for this run's largest, n=$n):"
else
  echo "targets at n=$n:"
fi
awk -v r="${wall[$n,random]}" -v s="${wall[$n,sorted]}" -v v="${wall[$n,reverse]}" \
    -v f="${floor_wall[$n,random]}" -v p="${prompt[$n,random]}" -v n="$n" -v a="${ABOOK_RATIO:-}" \
    -v kr="${rss[$n,random]}" -v ks="${rss[$n,sorted]}" -v kv="${rss[$n,reverse]}" 'BEGIN {
  verdict = "met"
  check("sorted / random time", s / r, 1.25, "x")
  check("reverse / random time", v / r, 1.25, "x")
  check("random session / io floor", r / f, 3, "x")
  check("random first prompt / io floor", p / f, 1.2, "x")
  k = kr; if (ks > k) k = ks; if (kv > k) k = kv
  check("peak RSS bytes per entry (worst order)", k * 1024 / n, 450, "")
  if (a != "") check("session \"6 7 8\" / abook --convert", a, 0.7, "x")
}
function check(what, value, limit, unit) {
  printf "  %-40s %8.2f%s  (at most %g%s)  %s\n", what, value, unit, limit, unit, (value <= limit ? "met" : "NOT MET")
}'
