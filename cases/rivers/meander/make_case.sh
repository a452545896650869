#!/bin/bash
# Writes "koosurf" and "control" of the river case "meander" (see ../rivers.py) into this folder,
# or into the folder given as the first argument.
here=$(cd "$(dirname "$0")" && pwd)
exec python3 "$here/../rivers.py" meander "${1:-$here}"
