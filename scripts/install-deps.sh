#!/usr/bin/env bash
# Installs the Debian packages the project needs; does nothing when they are all present.
#   install-deps.sh         build, run and test dependencies
set -euo pipefail

PACKAGES=(
  # build
  g++ make cmake pkg-config
  qt6-base-dev qt6-serialport-dev qt6-multimedia-dev qt6-qpa-plugins libpq-dev libcups2-dev
  libcurl4-openssl-dev nlohmann-json3-dev libcpp-httplib-dev libssl-dev libsystemd-dev
  libhttp-parser-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # fuzzing: clang with libFuzzer and the sanitizer runtimes
  clang-14 libclang-rt-14-dev
  # run: database server and client, display, fonts, readers, printing
  postgresql postgresql-client
  # the fail-over formation (a monitor, a primary and a synchronous secondary)
  postgresql-15-auto-failover pg-auto-failover-cli
  xvfb xauth fonts-dejavu-core xdotool
  socat cups-daemon cups-client cups
  # the spooler's text filters and text-only printer driver (queues that are not raw)
  cups-filters
  # the platform stand-in's certificates (https mode, tests), the system's trust store
  openssl ca-certificates
  # tools the scripts use; locales for the comma-decimal locale the tests read numbers under
  procps iproute2 binutils locales jq
  # the packages' logrotate rule is checked with it
  logrotate
  # Debian packages of the station (scripts/package.sh): shared-library dependencies, checks
  dpkg-dev lintian
  # the line panel: password hashes (argon2id); its browser test (headless Chromium, WebDriver)
  libsodium-dev chromium chromium-driver python3-selenium
  # the line panel's push benchmark (bench/panel-push.sh) commits through it
  python3-psycopg2
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# A comma-decimal locale: the tests check that numbers are read the same under it.
locale -a 2>/dev/null | grep -qix 'pt_BR\.utf-\?8' || missing_locale=1
[ ${#missing[@]} -eq 0 ] && [ -z "${missing_locale:-}" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing packages: ${missing[*]}${missing_locale:+ (and locale pt_BR.UTF-8)}" \
       "(run as root to install them)" >&2
  exit 1
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
if [ -n "${missing_locale:-}" ]; then
  echo "install-deps: generating locale pt_BR.UTF-8"
  localedef -i pt_BR -c -f UTF-8 pt_BR.UTF-8
fi
