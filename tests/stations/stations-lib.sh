# Shared steps of the multi-station tests and their benchmark (sourced, not run): a database
# copied from the template with one lot on today's schedule, stations that are real host
# processes (zanto-host, offscreen) reading from reader simulators on pseudo-terminals, one
# login role per station (so the registration's user tells which station wrote it), and the
# cleanup of everything started.
# Needs: ZANTO_TEST_PGHOST, ZANTO_TEST_PGPORT, ZANTO_TEST_ADMIN_PASSWORD, ZANTO_TEST_TEMPLATE,
# ZANTO_ROLE_PASSWORD, ST_HOST (zanto-host), ST_READER (zanto-reader-sim). ST_SERVER, when set,
# is the stations' SERVER NAME address part (a host list) instead of ZANTO_TEST_PGHOST:PORT.

ST_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ST_ROOT=$(cd "$ST_DIR/../.." && pwd)
ST_WORK=$(mktemp -d /tmp/zanto-stations.XXXXXX)
ST_DB=zst_$$
ST_PIDS=()
ST_ROLES=()
declare -A ST_FD ST_HOSTPID ST_LOGIN ST_PASSWORD ST_SENT

st_sql() {  # st_sql DB [psql args...]: as the server's superuser
  local db=$1; shift
  PGPASSWORD=$ZANTO_TEST_ADMIN_PASSWORD psql -X -q -v ON_ERROR_STOP=1 -h "$ZANTO_TEST_PGHOST" \
    -p "$ZANTO_TEST_PGPORT" -U postgres -d "$db" "$@"
}
st_value() { st_sql "$ST_DB" -At -c "$1"; }

st_cleanup() {
  local pid role
  for pid in "${ST_PIDS[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  for pid in "${ST_PIDS[@]}"; do wait "$pid" 2>/dev/null; done
  st_sql postgres -c "DROP DATABASE IF EXISTS $ST_DB WITH (FORCE)" >/dev/null 2>&1
  for role in "${ST_ROLES[@]}"; do st_sql postgres -c "DROP ROLE IF EXISTS $role" >/dev/null 2>&1; done
  rm -rf "$ST_WORK"
}

# st_database ANIMALS HEADS: the test database with the lot.
st_database() {
  st_sql postgres -c "CREATE DATABASE $ST_DB TEMPLATE $ZANTO_TEST_TEMPLATE" >/dev/null
  st_sql "$ST_DB" -v animais="$1" -v cabecas="$2" -f "$ST_DIR/lot.sql" >/dev/null
}

# st_platform SIMULATOR: the platform stand-in with a password of this run, and the test
# database's platform configuration pointed at it. Its requests are recorded in
# $ST_WORK/platform.jsonl.
st_platform() {
  local password url
  password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
  ZANTO_PLATFORM_PASSWORD=$password "$1" --email ponto@estacoes.example \
    --record "$ST_WORK/platform.jsonl" >"$ST_WORK/platform.log" 2>&1 &
  ST_PIDS+=($!)
  for _ in $(seq 100); do [ -s "$ST_WORK/platform.log" ] && break; sleep 0.05; done
  url=$(head -n 1 "$ST_WORK/platform.log")
  [[ $url == http://127.0.0.1:* ]] || { cat "$ST_WORK/platform.log"; return 1; }
  st_sql "$ST_DB" -v url="$url" -v usuario=ponto@estacoes.example -v senha="$password" \
    -f "$ST_DIR/platform.sql" >/dev/null
}

# st_station NAME: its login role and its peripheral settings (reader on $ST_WORK/NAME.tty).
st_station() {
  local name=$1 login password
  login=$(tr 'A-Z-' 'a-z_' <<<"${ST_DB}_$name")
  password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
  ST_ROLES+=("$login")
  ST_LOGIN[$name]=$login ST_PASSWORD[$name]=$password
  LOGIN_NAME=$login LOGIN_PASSWORD=$password st_sql "$ST_DB" -f "$ST_ROOT/db/create-login.sql" >/dev/null
  st_sql "$ST_DB" -v estacao="$name" -v porta="$ST_WORK/$name.tty" -f "$ST_DIR/station.sql" >/dev/null
}

# st_start NAME [VAR=value...]: the station's reader simulator and host process; returns when
# the screen is shown and waiting (its session idle). Lines for the reader go to fd ST_FD[NAME].
st_start() {
  local name=$1; shift
  local fifo=$ST_WORK/$name.in fd
  rm -f "$fifo" "$ST_WORK/$name.tty"
  mkfifo "$fifo"
  "$ST_READER" --link "$ST_WORK/$name.tty" --stop '\r' --hold ${ST_READER_DELAY:+--delay $ST_READER_DELAY} \
    <"$fifo" >"$ST_WORK/$name.reader.log" 2>&1 &
  ST_PIDS+=($!)
  exec {fd}>"$fifo"
  ST_FD[$name]=$fd
  ST_SENT[$name]=0
  for _ in $(seq 100); do [ -e "$ST_WORK/$name.tty" ] && break; sleep 0.05; done
  mkdir -p "$ST_WORK/$name.work"
  env ClientName="$name" ZANTO_DB_PASSWORD="${ST_PASSWORD[$name]}" QT_QPA_PLATFORM=offscreen \
    ZANTO_WORK_FOLDER="$ST_WORK/$name.work/" ZANTO_SETTINGS="${ZANTO_SETTINGS:-/dev/null}" \
    ASAN_OPTIONS=detect_leaks=0 "$@" \
    "$ST_HOST" --server "${ST_SERVER:-$ZANTO_TEST_PGHOST:$ZANTO_TEST_PGPORT}/$ST_DB" --user "${ST_LOGIN[$name]}" \
    --company 1 >"$ST_WORK/$name.host.log" 2>&1 &
  ST_HOSTPID[$name]=$!
  ST_PIDS+=($!)
  st_wait_idle "$name" 1 60 || { echo "station $name did not come up:"; cat "$ST_WORK/$name.host.log"; return 1; }
}

# st_wait_idle NAME SECONDS TIMEOUT: until the station's session has been idle for SECONDS.
st_wait_idle() {
  local name=$1 quiet=$2 limit=$3 start=$SECONDS
  while [ $((SECONDS - start)) -lt "$limit" ]; do
    kill -0 "${ST_HOSTPID[$name]}" 2>/dev/null || return 1
    [ "$(st_value "SELECT count(*) FROM pg_stat_activity WHERE usename = '${ST_LOGIN[$name]}'
          AND state = 'idle' AND state_change < clock_timestamp() - interval '$quiet s'")" = 1 ] && return 0
    sleep 0.2
  done
  return 1
}

# st_scan NAME LINE...: each line one reader packet (counted in ST_SENT[NAME]).
st_scan() {
  local name=$1; shift
  ST_SENT[$name]=$((${ST_SENT[$name]:-0} + $#))
  printf '%s\n' "$@" >&"${ST_FD[$name]}"
}

# st_animal I: ear tag and badge of the lot's animal I.
st_tag() { printf '010599%09d0' "$1"; }
st_badge() { printf 'K%05d' "$1"; }
st_animal_lines() { st_tag "$1"; echo; st_badge "$1"; echo; echo 900000; }

# st_stop NAME: ends the station's host and reader.
st_stop() {
  local name=$1
  kill -TERM "${ST_HOSTPID[$name]}" 2>/dev/null
  wait "${ST_HOSTPID[$name]}" 2>/dev/null
  local fd=${ST_FD[$name]}
  exec {fd}>&-
}

# Fails the test with a message.
st_fail() { echo "FAILED: $*"; exit 1; }

# st_check_none FAIL WHAT SQL: the SQL counts offending rows; FAIL (a function) is called with
# WHAT and the count when there are any.
st_check_none() {
  local n
  n=$(st_value "$3")
  [ "$n" = 0 ] || "$1" "$2: $n"
}

# st_check_unique FAIL: no slaughter sequence, ear tag, animal or badge registered twice today.
st_check_unique() {
  local what column
  for what in "slaughter sequences:sequencia_abate" "ear tags:numero_brinco" \
              "animals (DIA):id_dia" "badges:cracha"; do
    column=${what#*:}
    st_check_none "$1" "${what%%:*} written twice" "SELECT count(*) - count(DISTINCT $column)
      FROM zanto_pec.registro_abate WHERE data_abate = CURRENT_DATE"
  done
}
