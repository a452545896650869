#!/bin/bash
# Runs an example case of cases/ (default: channel) in a scratch copy and shows what it wrote.
# Usage: scripts/run-example.sh [case-name]
set -euo pipefail
cd "$(dirname "$0")/.."
name=${1:-channel}
if [ ! -d "cases/$name" ]; then
  echo "No example case cases/$name" >&2
  exit 1
fi
work=$(mktemp -d "/tmp/korvu-$name-XXXXXX")
cp -r "cases/$name/." "$work"/
(cd "$work" && "$OLDPWD/build/korvu-batch"; echo "korvu-batch exit code: $?")
echo "Case directory: $work"
ls -l "$work"
echo "--- end of the log 'boogie' ---"
tail -n 20 "$work/boogie"
