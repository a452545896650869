#!/bin/bash
# Installs the Debian packages KORVU builds and tests with (skips what is there).
set -euo pipefail
pkgs="cmake g++ make libgtest-dev libwxgtk3.2-dev xvfb python3-vtk9"
missing=""
for p in $pkgs; do dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"; done
if [ -n "$missing" ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
fi
