#!/usr/bin/env bash
# The station's Debian packages on this machine, the way a plant installs and upgrades them:
#   1. version N installed with apt-get --no-install-recommends: what lands where, with which
#      owner and mode, the settings and role password files made by the package;
#   2. the station's password and ports set, as its installer would;
#   3. version N+1 (N with a change in the settings template) installed unattended
#      (DEBIAN_FRONTEND=noninteractive, no --force-conf*, no terminal): no prompt, the settings
#      and the password untouched, the new template in place;
#   4. the installed host opens the checkpoint screen offscreen on a copy of the test database
#      with the installed library, and closes it on SIGTERM; the installed station check passes,
#      and names the group to join for an account that cannot read the settings;
#   5. removed (settings kept), then purged: nothing of the packages is left.
# The line panel comes with zanto-checkpoint: its program, its root-only settings made from the
# template and kept over the upgrade, and its systemd unit (verified where systemd-analyze is).
# The machine's own files of the package (the demo's settings) are kept aside and put back.
#   check_install.sh [PACKAGE_DIR]     default $ZANTO_TEST_PACKAGE_DIR (set by scripts/test.sh)
set -uo pipefail
dir=${1:-${ZANTO_TEST_PACKAGE_DIR:-}}
if [ -z "$dir" ]; then
  echo "no package folder (scripts/test.sh builds the packages unless ZANTO_PACKAGE_TEST=0): skipped"
  exit 77
fi
# apt-get takes a package file by its path (absolute, or starting with ./).
dir=$(cd "$dir" && pwd) || exit 1
checkpoint_deb=$(ls "$dir"/zanto-checkpoint_*.deb 2>/dev/null | head -n 1)
tools_deb=$(ls "$dir"/zanto-checkpoint-tools_*.deb 2>/dev/null | head -n 1)
if [ -z "$checkpoint_deb" ] || [ -z "$tools_deb" ]; then
  echo "no packages in $dir (scripts/package.sh builds them)"
  exit 1
fi
for p in zanto-checkpoint zanto-checkpoint-tools; do
  if dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    echo "$p is installed on this machine already; the test would remove it: skipped"
    exit 77
  fi
done

T=$(mktemp -d /tmp/zanto-package.XXXXXX)
chmod 755 "$T"
db=zanto_package_$$
ETC=/etc/zanto-checkpoint
LOGS=/var/log/zanto-checkpoint
SETTINGS=$ETC/checkpoint.ini
SECRET=$ETC/role-password
PANEL_SETTINGS=$ETC/panel.conf
PANEL_UNIT=/lib/systemd/system/zanto-panel.service
pids=()
admin() { PGHOST=$ZANTO_TEST_PGHOST PGPORT=$ZANTO_TEST_PGPORT PGUSER=postgres \
  PGPASSWORD=$ZANTO_TEST_ADMIN_PASSWORD psql -X -q -v ON_ERROR_STOP=1 "$@"; }
# Unattended: no terminal, no answer to any question, no --force-conf* option.
unattended() { DEBIAN_FRONTEND=noninteractive timeout 300 apt-get -y -q "$@" </dev/null; }

# The machine's files of the package (a demo's settings) wait aside; the package makes its own.
mkdir -p "$T/before"
for f in "$SETTINGS" "$SECRET" "$PANEL_SETTINGS"; do
  [ -e "$f" ] && mv "$f" "$T/before/"
done
etc_before=
[ -d "$ETC" ] && etc_before=$(stat -c '%u:%g %a' "$ETC")
[ -d "$LOGS" ] && mv "$LOGS" "$T/logs-before"
getent group zanto >/dev/null && group_before=1 || group_before=
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  apt-get purge -y -q zanto-checkpoint zanto-checkpoint-tools >/dev/null 2>&1
  if [ -n "$etc_before" ]; then
    # The package's postinst gave the folder to the group zanto: back as it was.
    mkdir -p "$ETC"
    chown "${etc_before% *}" "$ETC" && chmod "${etc_before#* }" "$ETC"
    for f in "$T"/before/*; do [ -e "$f" ] && mv "$f" "$ETC/"; done
  fi
  [ -d "$T/logs-before" ] && rm -rf "$LOGS" && mv "$T/logs-before" "$LOGS"
  [ -z "$group_before" ] && getent group zanto >/dev/null && delgroup --quiet --system zanto >/dev/null 2>&1
  admin -d postgres -c "DROP DATABASE IF EXISTS $db WITH (FORCE)" >/dev/null 2>&1
  rm -rf "$T"
}
trap cleanup EXIT INT TERM

passed=0 failed=0
expect() {  # expect NAME COMMAND...
  local name=$1; shift
  if "$@" >/dev/null 2>&1; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED $name"; fi
}
owner_mode() { stat -c '%U:%G %a' "$1" 2>/dev/null; }
field() { dpkg-deb -f "$1" "$2"; }
no_prompt() { ! grep -qiE "configuration file|\(Y/I/N/O/D/Z\)" "$1"; }

# --- 1. Version N, without recommended packages.
version_n=$(field "$checkpoint_deb" Version)
if ! unattended install --no-install-recommends "$checkpoint_deb" "$tools_deb" >"$T/apt.log" 2>&1; then
  echo "FAILED apt-get install"; cat "$T/apt.log"; exit 1
fi
expect "install asked nothing" no_prompt "$T/apt.log"
expect "host program on the path" test -x /usr/bin/zanto-host
expect "library beside the host" test -f /usr/lib/zanto-checkpoint/libzantocheckpoint.so
expect "database scripts" test -f /usr/share/zanto-checkpoint/db/install.sql
expect "database schema" test -f /usr/share/zanto-checkpoint/db/schema/01_tables.sql
expect "settings template under /usr/share" test -f /usr/share/zanto-checkpoint/checkpoint.ini
expect "stand-ins" test -x /usr/bin/zanto-reader-sim -a -x /usr/bin/zanto-label-printer \
  -a -x /usr/bin/zanto-platform-sim
for program in zanto-host zanto-panel zanto-reader-sim zanto-label-printer zanto-platform-sim; do
  expect "man page of $program" test -f "/usr/share/man/man1/$program.1.gz"
done
expect "settings made from the template" cmp "$SETTINGS" /usr/share/zanto-checkpoint/checkpoint.ini
expect "settings root:zanto 0640" test "$(owner_mode "$SETTINGS")" = "root:zanto 640"
expect "role password file made empty" test -f "$SECRET" -a ! -s "$SECRET"
expect "role password file root:zanto 0640" test "$(owner_mode "$SECRET")" = "root:zanto 640"
expect "settings folder root:zanto" test "$(stat -c %G "$ETC")" = zanto
expect "line panel on the path" test -x /usr/bin/zanto-panel
expect "panel settings made from the template" \
  cmp "$PANEL_SETTINGS" /usr/share/zanto-checkpoint/panel.conf
expect "panel settings root only" test "$(owner_mode "$PANEL_SETTINGS")" = "root:root 600"
expect "panel unit installed" test -f "$PANEL_UNIT"
if command -v systemd-analyze >/dev/null; then
  expect "panel unit verifies" systemd-analyze verify "$PANEL_UNIT"
fi
expect "log folder root:zanto 2770" test "$(owner_mode "$LOGS/LogPDV")" = "root:zanto 2770"
expect "logrotate rule parses" logrotate -d /etc/logrotate.d/zanto-checkpoint
expect "no conffile under $ETC" \
  bash -c "! dpkg-query -W -f='\${Conffiles}' zanto-checkpoint | grep -q '$ETC/'"
expect "platform plugins a dependency" \
  bash -c "dpkg-query -W -f='\${Depends}' zanto-checkpoint | grep -q qt6-qpa-plugins"
expect "shared-library dependencies" \
  bash -c "dpkg-query -W -f='\${Depends}' zanto-checkpoint | grep -q libpq5"
expect "tools dependencies" \
  bash -c "dpkg-query -W -f='\${Depends}' zanto-checkpoint-tools | grep -q libc6"
expect "changelog entry of the version" \
  bash -c "zcat /usr/share/doc/zanto-checkpoint/changelog.gz | head -n 1 | grep -qF '($version_n)'"

# --- 2. The station's installer sets the password and maps the ports.
admin -d postgres -c "CREATE DATABASE $db TEMPLATE $ZANTO_TEST_TEMPLATE" >/dev/null || exit 1
/usr/bin/zanto-reader-sim --link "$T/leitor1" --hold </dev/null >"$T/reader.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 50); do [ -e "$T/leitor1" ] && break; sleep 0.1; done
printf '%s\n' "$ZANTO_ROLE_PASSWORD" >"$SECRET"
sed -i "s|^# COM1 = .*|COM1 = $T/leitor1|; s|^# LPT1 = .*|LPT1 = $T/lpt1.prn|" "$SETTINGS"
printf 'db_password = %s\n' "$ZANTO_TEST_LOGIN_PASSWORD" >>"$PANEL_SETTINGS"
sha256sum "$SETTINGS" "$SECRET" "$PANEL_SETTINGS" >"$T/station.sha256"
before_stat=$(owner_mode "$SETTINGS"; owner_mode "$SECRET")

# --- 3. Version N+1: version N with a changed settings template and a higher version.
root=$T/next
dpkg-deb -R "$checkpoint_deb" "$root"
version_next=$version_n+1
sed -i "s/^Version: .*/Version: $version_next/" "$root/DEBIAN/control"
printf '\n# A setting added by the next version.\n# new_setting = 1\n' \
  >>"$root/usr/share/zanto-checkpoint/checkpoint.ini"
(cd "$root" && cut -c35- DEBIAN/md5sums | xargs md5sum) >"$T/md5sums" &&
  mv "$T/md5sums" "$root/DEBIAN/md5sums"
next_deb=$T/zanto-checkpoint_next.deb
dpkg-deb --root-owner-group -b "$root" "$next_deb" >/dev/null || { echo "FAILED building N+1"; exit 1; }
if unattended install --no-install-recommends "$next_deb" >"$T/upgrade.log" 2>&1; then
  passed=$((passed + 1))
else
  failed=$((failed + 1)); echo "FAILED unattended upgrade"; cat "$T/upgrade.log"
fi
expect "upgrade asked nothing" no_prompt "$T/upgrade.log"
expect "upgraded to N+1" \
  test "$(dpkg-query -W -f='${Version}' zanto-checkpoint)" = "$version_next"
expect "new template installed" grep -q '^# new_setting = 1' /usr/share/zanto-checkpoint/checkpoint.ini
expect "settings and password unchanged" sha256sum -c --quiet "$T/station.sha256"
expect "owner and mode unchanged" \
  test "$(owner_mode "$SETTINGS"; owner_mode "$SECRET")" = "$before_stat"

# --- 4. The installed host, library and station check, on the test database.
export ClientName=DEMO-STATION ZANTO_DB_PASSWORD=$ZANTO_TEST_LOGIN_PASSWORD
server="$ZANTO_TEST_PGHOST:$ZANTO_TEST_PGPORT/$db"
# The installed settings, not the test's.
own_settings=(env -u ZANTO_SETTINGS -u ZANTO_ROLE_PASSWORD -u ZANTO_SERIAL_PORTS
  -u ZANTO_PRINTER_PORTS)
installed() { "${own_settings[@]}" "$@" --server "$server" --user "$ZANTO_TEST_LOGIN" --company 1; }
out=$(installed /usr/bin/zanto-host --check 2>&1); rc=$?
if [ "$rc" = 0 ] && grep -q 'station check passed' <<<"$out" &&
  grep -q '^OK      display: Qt platform offscreen' <<<"$out"; then
  passed=$((passed + 1))
else
  failed=$((failed + 1)); echo "FAILED installed check: exit $rc"; echo "$out"
fi
# An account outside the group zanto cannot read the settings: the check says which group to join.
out=$(cd / && installed runuser -u nobody -- /usr/bin/zanto-host --check 2>&1)
expect "unreadable settings name the group" \
  grep -q 'add nobody to the group zanto' <<<"$out"
# The screen, offscreen: the host loads the installed library and shows the screen (its
# session then waits, idle); SIGTERM closes the screen's window and the host ends cleanly.
"${own_settings[@]}" QT_QPA_PLATFORM=offscreen /usr/bin/zanto-host --server "$server" \
  --user "$ZANTO_TEST_LOGIN" --company 1 >"$T/host.log" 2>&1 &
host=$!
pids+=($host)
shown=
for _ in $(seq 1 300); do
  kill -0 $host 2>/dev/null || break
  if [ "$(admin -d postgres -Atc "SELECT count(*) FROM pg_stat_activity WHERE datname = '$db'
        AND state = 'idle' AND state_change < clock_timestamp() - interval '1 s'")" = 1 ]; then
    shown=1
    break
  fi
  sleep 0.1
done
if [ -n "$shown" ] &&
  grep -q /usr/lib/zanto-checkpoint/libzantocheckpoint.so "/proc/$host/maps" 2>/dev/null; then
  passed=$((passed + 1))
else
  failed=$((failed + 1)); echo "FAILED the installed host did not show the screen"; cat "$T/host.log"
fi
kill -TERM $host 2>/dev/null
for _ in $(seq 1 100); do kill -0 $host 2>/dev/null || break; sleep 0.1; done
if kill -0 $host 2>/dev/null; then
  failed=$((failed + 1)); echo "FAILED the screen did not close on SIGTERM within 10 s"
  kill -KILL $host
else
  wait $host; rc=$?
  if [ "$rc" = 0 ] &&
    grep -q '^zanto-host: closing "Ponto de Controle da Rastreabilidade #1"' "$T/host.log"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1)); echo "FAILED host after SIGTERM: exit $rc"; cat "$T/host.log"
  fi
fi

# --- 5. Removed: the station's files stay. Purged: nothing is left.
unattended remove zanto-checkpoint zanto-checkpoint-tools >"$T/apt.log" 2>&1 ||
  { failed=$((failed + 1)); echo "FAILED apt-get remove"; cat "$T/apt.log"; }
expect "remove keeps the settings and password" sha256sum -c --quiet "$T/station.sha256"
expect "remove takes the program" test ! -e /usr/bin/zanto-host
expect "remove keeps the log folder" test -d "$LOGS/LogPDV"
# The tools package keeps no files once removed; only zanto-checkpoint is left to purge.
unattended purge zanto-checkpoint >"$T/apt.log" 2>&1 ||
  { failed=$((failed + 1)); echo "FAILED apt-get purge"; cat "$T/apt.log"; }
for gone in /usr/lib/zanto-checkpoint /usr/share/zanto-checkpoint /usr/share/doc/zanto-checkpoint \
  "$SETTINGS" "$SECRET" "$LOGS" /etc/logrotate.d/zanto-checkpoint \
  /usr/share/man/man1/zanto-host.1.gz /usr/bin/zanto-reader-sim \
  "$PANEL_SETTINGS" "$PANEL_UNIT" /usr/bin/zanto-panel /var/lib/zanto-panel; do
  expect "purged: $gone" test ! -e "$gone"
done
[ -z "$etc_before" ] && expect "purged: $ETC" test ! -e "$ETC"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
