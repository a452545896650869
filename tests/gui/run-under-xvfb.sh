#!/bin/bash
# Runs one window check under its own virtual X server (xvfb-run), X11 backend of GTK. The
# server number is drawn at random and the start retried, so that checks run in parallel.
export GDK_BACKEND=x11 NO_AT_BRIDGE=1
for attempt in 1 2 3 4 5; do
  err=$(mktemp)
  xvfb-run -n $((200 + RANDOM % 3000)) -a -s "-screen 0 1024x768x24" "$@" 2> >(tee "$err" >&2)
  rc=$?
  wait
  if [ $rc -ne 0 ] && grep -q "Xvfb failed to start" "$err"; then rm -f "$err"; continue; fi
  rm -f "$err"
  exit $rc
done
exit 1
