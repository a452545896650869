#!/bin/bash
# Runs the example case in a scratch copy and shows what it wrote.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d /tmp/korvu-channel-XXXXXX)
cp -r cases/channel/. "$work"/
(cd "$work" && "$OLDPWD/build/korvu-batch"; echo "korvu-batch exit code: $?")
echo "Case directory: $work"
ls -l "$work"
echo "--- end of the log 'boogie' ---"
tail -n 20 "$work/boogie"
