#!/bin/bash
# Writes "koosurf" and "control" of the river case "reservoir" (see ../rivers.py) into the folder given
# as the first argument, or into a new scratch folder under /tmp, and names the folder.
here=$(cd "$(dirname "$0")" && pwd)
dir=${1:-$(mktemp -d /tmp/korvu-rivers-reservoir-XXXXXX)}
python3 "$here/../rivers.py" reservoir "$dir" && echo "Case written to $dir"
