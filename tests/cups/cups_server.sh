# A CUPS server of the test's own: configuration, spool, logs and socket under
# $CUPS_DIR (a fresh temporary folder), started by cups_start and stopped by
# cups_stop through the process id it recorded. Sourced by the printing tests.
#
# cups_start: starts cupsd; exits the test with status 77 (skipped) and the
# reason when this machine cannot run one. Sets CUPS_SERVER for every client
# (lpadmin, lpstat, the program) and HOME, so that no lpoptions of the user and
# no system server take part.
cups_skip() { echo "skipped: $*"; exit 77; }

cups_start() {
  command -v cupsd >/dev/null || [ -x /usr/sbin/cupsd ] || cups_skip "cupsd is not installed (Debian package cups-daemon)"
  command -v lpadmin >/dev/null || cups_skip "lpadmin is not installed (Debian package cups-client)"
  CUPSD=$(command -v cupsd || echo /usr/sbin/cupsd)
  CUPS_DIR=$(mktemp -d /tmp/th_cups.XXXXXX)
  # The scheduler runs filters as the user lp; they must reach the spool.
  chmod 755 "$CUPS_DIR"
  mkdir -p "$CUPS_DIR"/{etc/ppd,etc/ssl,spool/tmp,cache,state/certs,log,out,home,lib/backend}
  # The system's filters and backends, and a backend of the test's own that
  # keeps each job it receives as out/job-<id>.prn, byte for byte.
  for d in /usr/lib/cups/*; do [ "$(basename "$d")" = backend ] || ln -s "$d" "$CUPS_DIR/lib/"; done
  for b in /usr/lib/cups/backend/*; do ln -s "$b" "$CUPS_DIR/lib/backend/"; done
  cat >"$CUPS_DIR/lib/backend/tofile" <<'SH'
#!/bin/sh
[ $# -eq 0 ] && { echo 'direct tofile "Unknown" "Jobs kept as files"'; exit 0; }
out=${DEVICE_URI#tofile:}
if [ -n "$6" ]; then cat "$6"; else cat; fi >"$out/job-$1.prn"
SH
  chmod 700 "$CUPS_DIR/lib/backend/tofile"
  chmod 1777 "$CUPS_DIR/out" "$CUPS_DIR/spool/tmp"
  local user group
  if [ "$(id -u)" -eq 0 ]; then user=lp; group=lp; else user=$(id -un); group=$(id -gn); fi
  cat >"$CUPS_DIR/etc/cupsd.conf" <<CONF
LogLevel debug
Listen $CUPS_DIR/cups.sock
Browsing No
Printcap $CUPS_DIR/printcap
WebInterface No
DefaultAuthType None
MaxJobs 0
PreserveJobHistory Yes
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
  cat >"$CUPS_DIR/etc/cups-files.conf" <<CONF
ServerRoot $CUPS_DIR/etc
RequestRoot $CUPS_DIR/spool
TempDir $CUPS_DIR/spool/tmp
CacheDir $CUPS_DIR/cache
StateDir $CUPS_DIR/state
ErrorLog $CUPS_DIR/log/error_log
AccessLog $CUPS_DIR/log/access_log
PageLog $CUPS_DIR/log/page_log
ServerBin $CUPS_DIR/lib
User $user
Group $group
SystemGroup $(id -gn)
CONF
  export CUPS_SERVER="$CUPS_DIR/cups.sock" HOME="$CUPS_DIR/home"
  unset PRINTER LPDEST
  "$CUPSD" -f -c "$CUPS_DIR/etc/cupsd.conf" -s "$CUPS_DIR/etc/cups-files.conf" \
    >"$CUPS_DIR/log/cupsd.out" 2>&1 &
  CUPSD_PID=$!
  for _ in $(seq 1 100); do
    lpstat -r 2>/dev/null | grep -q "is running" && return 0
    kill -0 "$CUPSD_PID" 2>/dev/null || break
    sleep 0.1
  done
  local why; why=$(tail -3 "$CUPS_DIR/log/cupsd.out" "$CUPS_DIR/log/error_log" 2>/dev/null | tr '\n' ' ')
  cups_stop
  cups_skip "cupsd could not be started here: $why"
}

# Stops the server this test started (by its process id) and waits for it.
cups_stop() {
  if [ -n "${CUPSD_PID:-}" ]; then
    kill "$CUPSD_PID" 2>/dev/null || true
    wait "$CUPSD_PID" 2>/dev/null || true
    CUPSD_PID=
  fi
}
