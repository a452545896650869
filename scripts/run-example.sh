#!/bin/bash
# Runs an example case of cases/ (default: channel) in a scratch copy and shows what it wrote.
# A case written by a script (the river cases: rivers/meander, rivers/island, ...) is written
# into the scratch folder by its make_case.sh first.
# Usage: scripts/run-example.sh [case-name]
set -euo pipefail
cd "$(dirname "$0")/.."
name=${1:-channel}
name=${name%/}
if [ ! -d "cases/$name" ]; then
  echo "No example case cases/$name" >&2
  exit 1
fi
if [ ! -f "cases/$name/control" ] && [ ! -f "cases/$name/make_case.sh" ]; then
  # A folder of cases (cases/rivers): name them instead of running an empty case.
  found=$(cd cases && for d in "$name"/*/; do [ -f "$d/control" ] || [ -f "$d/make_case.sh" ] && echo "${d%/}"; done)
  echo "cases/$name holds no case of its own; run one of its cases by name:" >&2
  for c in $found; do echo "  bash scripts/run-example.sh $c" >&2; done
  exit 1
fi
work=$(mktemp -d "/tmp/korvu-${name//\//-}-XXXXXX")
cp -r "cases/$name/." "$work"/
if [ ! -f "$work/control" ]; then
  bash "cases/$name/make_case.sh" "$work"
  rm -f "$work/make_case.sh"
fi
code=0
(cd "$work" && "$OLDPWD/build/korvu-batch") || code=$?
echo "korvu-batch exit code: $code"
echo "Case directory: $work"
ls -l "$work"
echo "--- end of the log 'boogie' ---"
tail -n 20 "$work/boogie"
