#!/bin/bash
# Installs the Debian packages KORVU builds and tests with (skips what is there).
set -euo pipefail
pkgs="cmake g++ make libgtest-dev libwxgtk3.2-dev xvfb python3-vtk9"
# OpenFOAM's tools check the OpenFOAM case the program writes; its example cases are not needed.
bare="openfoam"
missing=""
for p in $pkgs; do dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"; done
missing_bare=""
for p in $bare; do dpkg -s "$p" >/dev/null 2>&1 || missing_bare="$missing_bare $p"; done
if [ -n "$missing$missing_bare" ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  [ -z "$missing" ] || DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
  [ -z "$missing_bare" ] || DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing_bare
fi
