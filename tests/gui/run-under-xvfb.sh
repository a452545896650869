#!/bin/bash
# Runs one window check under its own virtual X server (xvfb-run), X11 backend of GTK. The
# server number is drawn at random and the start retried, so that checks run in parallel.
# The check makes its case folders in a temporary folder of its own: the program ends its
# process itself (Quit), past the test runner's clean-up, so the folder goes here when the
# check passed and stays, named, when it failed.
export GDK_BACKEND=x11 NO_AT_BRIDGE=1
outer=${TMPDIR:-/tmp}
for attempt in 1 2 3 4 5; do
  err=$(mktemp "$outer/korvu-xvfb-XXXXXX")
  work=$(mktemp -d "$outer/korvu-check-XXXXXX")
  TMPDIR=$work xvfb-run -n $((200 + RANDOM % 3000)) -a -s "-screen 0 1920x1200x24" "$@" 2> >(tee "$err" >&2)
  rc=$?
  wait
  if [ $rc -ne 0 ] && grep -q "Xvfb failed to start" "$err"; then rm -f "$err"; rm -rf "$work"; continue; fi
  rm -f "$err"
  if [ $rc -eq 0 ]; then rm -rf "$work"; else echo "case folders kept in $work"; fi
  exit $rc
done
exit 1
