#!/bin/sh
# Runs a command under a virtual X display with SDL on X11; skips (77) where xvfb-run is not installed.
# Usage: under_xvfb.sh COMMAND [ARG...]
command -v xvfb-run >/dev/null 2>&1 || exit 77
exec xvfb-run -a env SDL_VIDEODRIVER=x11 "$@"
