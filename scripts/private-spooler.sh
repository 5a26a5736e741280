#!/usr/bin/env bash
# A print spooler of its own for the demo and the tests: cupsd with its configuration, state and
# socket in one folder, one raw queue "etiquetas" (bytes reach the device unchanged) and, on
# request, queues with the text filter; nothing of the machine's own spooler touched. Clients
# reach it with CUPS_SERVER=DIR/cups.sock.
#   private-spooler.sh start DIR DEVICE_URI   start it (DIR/cupsd.pid) and create the queue
#   private-spooler.sh text-queue DIR NAME DEVICE_URI
#                                             add a queue NAME that runs the text filter
#   private-spooler.sh default DIR [NAME]     make queue NAME (default "etiquetas") the default
#   private-spooler.sh stop DIR               stop the daemon started in DIR
set -euo pipefail
cmd=${1:?command}
dir=${2:?folder}
export CUPS_SERVER=$dir/cups.sock

case "$cmd" in
  start)
    uri=${3:?device uri}
    mkdir -p "$dir"/{spool,cache,state,log}
    chmod 755 "$dir"
    cat >"$dir/cupsd.conf" <<CONF
Listen $dir/cups.sock
LogLevel warn
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
    cat >"$dir/cups-files.conf" <<CONF
ServerRoot $dir
RequestRoot $dir/spool
CacheDir $dir/cache
StateDir $dir/state
TempDir $dir/spool
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
User lp
Group lp
SystemGroup root
FileDevice No
CONF
    /usr/sbin/cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" </dev/null >/dev/null 2>&1 &
    echo $! >"$dir/cupsd.pid"
    for _ in $(seq 1 100); do lpstat -r >/dev/null 2>&1 && break; sleep 0.1; done
    lpstat -r >/dev/null || { echo "private-spooler: cupsd did not start (see $dir/log)" >&2; exit 1; }
    # Raw queues are deprecated upstream but still the way to pass printer languages through.
    # A daemon still settling in on a loaded machine may drop the first request: tried again.
    for _ in 1 2 3 4 5; do
      lpadmin -p etiquetas -E -v "$uri" -m raw 2>/dev/null && lpstat -p etiquetas >/dev/null 2>&1 && break
      sleep 1
    done
    lpstat -p etiquetas >/dev/null 2>&1 ||
      { echo "private-spooler: the queue etiquetas could not be made (see $dir/log)" >&2; exit 1; }
    ;;
  text-queue)
    name=${3:?queue name}
    uri=${4:?device uri}
    # A text-only printer: plain-text jobs go through the spooler's text filter, which converts
    # them to the printer's 8-bit code page, here without margins, pages or form feeds.
    lpadmin -p "$name" -E -v "$uri" -m drv:///cupsfilters.drv/textonly.ppd \
      -o PrinterEncoding=WINDOWS-1252 -o Pagination=False -o SendFF=False \
      -o page-left=0 -o page-right=0 -o page-top=0 -o page-bottom=0 2>/dev/null
    ;;
  default)
    lpadmin -d "${3:-etiquetas}"
    ;;
  stop)
    if [ -f "$dir/cupsd.pid" ]; then
      pid=$(cat "$dir/cupsd.pid")
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      rm -f "$dir/cupsd.pid"
    fi
    ;;
  *)
    echo "private-spooler: unknown command $cmd" >&2
    exit 2
    ;;
esac
