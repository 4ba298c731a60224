#!/bin/sh
# Runs a Windows program under wine in the build's own prefix, with wine's
# own diagnostics off so that standard error holds only the program's.
# ADDRESSBOOK_WINEPREFIX overrides the prefix.
here=$(dirname "$0")
: "${ADDRESSBOOK_WINEPREFIX:=$(cd "$here/.." && pwd)/build/windows/wine}"
export WINEPREFIX="$ADDRESSBOOK_WINEPREFIX"
export WINEDEBUG=-all
# wine keeps its server socket under TMPDIR; a stale value breaks every run.
if [ -n "${TMPDIR:-}" ] && [ ! -d "$TMPDIR" ]; then
  export TMPDIR=/tmp
fi
# After a reboot or `wineserver -k` the first run would start the server
# and wine's services itself, holding the caller's pipes open.
ADDRESSBOOK_WINEPREFIX="$WINEPREFIX" "$here/wine-session.sh"
exec wine "$@"
