#!/usr/bin/env bash
# Installs the Debian packages that Horizel needs to build, test and run,
# but only those that are missing. Uses sudo when not run as root.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-serialport-dev qt6-image-formats-plugins qt6-qpa-plugins
  liberfa-dev libsodium-dev libnova-dev libcfitsio-dev healpy-data xplanet-images
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth fonts-dejavu-core tzdata
  iproute2 util-linux
  libhamlib-utils  # rotctld, the anchor of the position-query benchmark
  poppler-utils    # pdftotext, with which the tests read printed tables back
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
