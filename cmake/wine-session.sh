#!/bin/sh
# Gets the build's wine prefix ready for the tests: a persistent wineserver
# and a booted prefix, with WINEPREFIX, WINEDEBUG and TMPDIR set for wine.
# Takes a few milliseconds when both are there already; the configure step
# of the windows preset runs it, and every wine-run.sh reads it in.
# `wineserver -k` (same WINEPREFIX) stops the server.
#
# Every wine process starts with address randomisation off (setarch -R,
# which the processes wine starts inherit). Debian's wine64 has no
# preloader, the part of wine that elsewhere reserves the addresses a
# Windows process needs before anything else is mapped. Without it the
# kernel puts the heap of wine's loader (linked at 0x7d000000) anywhere in
# the gigabyte above it, and about one start in five thousand it lands just
# below 0x7ffe0000, the page every Windows process shares with the system:
# that start exits with code 1 before the program runs, without a word (a
# test fails in milliseconds with no output, or its CreateProcess fails
# with error 1359). Unrandomised, the heap starts right above the loader.
#
# Both run with their streams on /dev/null: otherwise the helper processes
# that the first wine program starts keep that program's output pipes
# open, and whoever reads them (ctest, test discovery) waits until its
# timeout. With the server up a run takes tens of milliseconds instead of
# seconds.
set -eu
here=$(dirname "$0")
: "${ADDRESSBOOK_WINEPREFIX:=$(cd "$here/.." && pwd)/build/windows/wine}"
export WINEPREFIX="$ADDRESSBOOK_WINEPREFIX"
export WINEDEBUG=-all
# wine keeps its server socket under TMPDIR; a stale value breaks every run.
if [ -n "${TMPDIR:-}" ] && [ ! -d "$TMPDIR" ]; then
  export TMPDIR=/tmp
fi
# The server refuses to start in a prefix directory that does not exist;
# wine fills an empty one in at the first boot.
mkdir -p "$WINEPREFIX"
# Tests start in parallel: the first one here boots, the others wait for it
# rather than start wine's services themselves. No wine process may inherit
# the lock (descriptor 9), or it would hold it for good.
exec 9>"$WINEPREFIX.lock"
flock 9
# Exits at once, unsuccessfully, when this prefix has its server already.
# setsid: the server outlives the shell or job that started it.
if setsid wineserver -p </dev/null >/dev/null 2>&1 9>&-; then
  # A new server: start wine's own services here, so no program the tests
  # capture is their parent. A new prefix also prints "created the
  # configuration directory" at its first run; booting keeps that out of
  # the tests' standard error.
  setarch -R wineboot </dev/null >/dev/null 2>&1 9>&-
fi
exec 9>&-
