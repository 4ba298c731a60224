#!/bin/sh
# Runs a Windows program under wine in the build's own prefix, with wine's
# own diagnostics off so that standard error holds only the program's, and
# address randomisation off so that wine starts every time (the reason is
# in wine-session.sh). ADDRESSBOOK_WINEPREFIX overrides the prefix.
#
# wine-session.sh, read into this shell, sets WINEPREFIX, WINEDEBUG and
# TMPDIR for wine and gets the prefix's server up: after a reboot or
# `wineserver -k` the first run would otherwise start the server and
# wine's services itself, holding the caller's pipes open.
. "$(dirname "$0")/wine-session.sh"
exec setarch -R wine "$@"
