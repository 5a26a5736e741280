#!/usr/bin/env bash
# Installs the Debian packages the project needs; does nothing when they are all present.
#   install-deps.sh         build, run and test dependencies
set -euo pipefail

PACKAGES=(
  # build
  g++ make cmake pkg-config
  qt6-base-dev qt6-serialport-dev qt6-multimedia-dev qt6-qpa-plugins libpq-dev libcups2-dev
  libcurl4-openssl-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # run: database server and client, display, fonts, readers, printing
  postgresql postgresql-client
  xvfb xauth fonts-dejavu-core
  socat cups-daemon cups-client cups
  # tools the scripts use
  procps iproute2 binutils
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing packages: ${missing[*]} (run as root to install them)" >&2
  exit 1
fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
