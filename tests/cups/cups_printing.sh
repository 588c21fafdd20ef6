#!/usr/bin/env bash
# Print Reports through CUPS, end to end: the real program, driven by a key
# script, prints to a CUPS server of this test's own with two queues, "Pdf"
# (the default destination, the cups-pdf backend: each job becomes a PDF) and
# "Office" (raw, each job kept as a file byte for byte). LPT1 has no
# dosdevices entry and reaches the default destination; LPT2 is mapped to
# Office by the link dosdevices/lpt2 -> cups:Office.
#
#   cups_printing.sh TALHND_SCRIPTED TALHNDH.EXE TALHND.EXE TALHND_SAMPLE
set -euo pipefail
scripted=$1 edition=$2 control=$3 sample=$4
here=$(cd "$(dirname "$0")" && pwd)

[ "$(id -u)" -eq 0 ] || { echo "skipped: the cups-pdf backend runs only under a CUPS server started as root"; exit 77; }
command -v pdfinfo >/dev/null || { echo "skipped: pdfinfo is not installed (Debian package poppler-utils)"; exit 77; }
[ -x /usr/lib/cups/backend/cups-pdf ] || { echo "skipped: no cups-pdf backend (Debian package printer-driver-cups-pdf)"; exit 77; }
[ -d /etc/cups ] || { echo "skipped: no /etc/cups for the cups-pdf queue's settings"; exit 77; }

. "$here/cups_server.sh"
WORK=$(mktemp -d)
# cups-pdf reads its settings only from /etc/cups: a file for this test's
# queue alone (named after its device URI), removed at the end.
PDF_NAME="tallyhound-test-$$"
PDF_CONF="/etc/cups/cups-pdf-$PDF_NAME.conf"
cleanup() { cups_stop; rm -f "$PDF_CONF"; rm -rf "$WORK" "${CUPS_DIR:-}"; }
trap cleanup EXIT
cups_start
mkdir -p "$CUPS_DIR/out/pdf"
echo "Out $CUPS_DIR/out/pdf" >"$PDF_CONF"
lpadmin -p Office -E -v "tofile:$CUPS_DIR/out"
lpadmin -p Pdf -E -v "cups-pdf:/$PDF_NAME" -P /usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd 2>/dev/null
lpadmin -d Pdf

"$sample" "$WORK/run" >/dev/null
cp "$edition" "$WORK/run/TALHNDH.EXE"
cp "$control" "$WORK/run/TALHND.EXE"
mkdir "$WORK/run/dosdevices"
ln -s cups:Office "$WORK/run/dosdevices/lpt2"
ln -s cups:Nowhere "$WORK/run/dosdevices/lpt3"

# Keys from the main menu (its bar starts on the first line each time).
FF_YES="Up Up Enter Down Down Enter Enter"
FF_NO="Up Up Enter Down Down Enter Down Enter"
TO_LPT1="Up Up Enter Enter Enter"
TO_LPT2="Up Up Enter Enter Down Enter"
TO_LPT3="Up Up Enter Enter Down Down Enter"
TO_FILE="Up Up Enter Enter Up Up Enter"
CHECKLIST="Down Down Down Enter Enter Enter Enter"
SUMMARY="Down Down Down Enter Down Enter Enter"
LEAVE="Up Enter"

fail() { echo "FAIL: $*"; exit 1; }
n_run=0
# run KEYS [harness options]: one run of the program, paced as a user types;
# every screen it waited on goes to $WORK/screens.<n>.
run() {
  local keys=$1; shift
  n_run=$((n_run + 1))
  SCREENS="$WORK/screens.$n_run"
  local status=0
  (cd "$WORK/run" && ASAN_OPTIONS=detect_leaks=0 "$scripted" "$WORK/run" --paced --clock "2005-03-07 09:04" \
    --screens "$SCREENS" "$@" --script "$keys") || status=$?
  [ "$status" -eq 0 ] || { tail -30 "$SCREENS"; fail "run $n_run ended with status $status"; }
}
shown() { grep -cF -- "$1" "$SCREENS" || true; }
jobs_on() { lpstat -W all -o "$1" 2>/dev/null | wc -l; }
# wait_done QUEUE COUNT: until COUNT jobs of QUEUE have left the queue.
wait_done() {
  for _ in $(seq 1 300); do
    [ "$(lpstat -W completed -o "$1" 2>/dev/null | wc -l)" -ge "$2" ] && [ -z "$(lpstat -o "$1" 2>/dev/null)" ] && return 0
    sleep 0.1
  done
  fail "the jobs of $1 did not finish: $(lpstat -W all -o "$1")"
}
last_job() { lpstat -W completed -o "$1" | awk -F'[- ]' '{print $2}' | sort -n | tail -1; }
job_title() { grep -oP "\[Job $1\] argv\[3\]=\"\K[^\"]*" "$CUPS_DIR/log/error_log" | head -1; }

# ---- 1. a checklist to LPT1 and a summary to LPT2, the same two to a file --
run "$FF_YES $TO_LPT1 $CHECKLIST $FF_NO $TO_LPT2 $SUMMARY $TO_FILE $CHECKLIST Enter $SUMMARY Enter Down Enter $LEAVE"
[ "$(shown "Printing error")$(shown "Printer error")" = "00" ] || fail "an error was shown"
wait_done Pdf 1
wait_done Office 1
[ "$(jobs_on Pdf)" -eq 1 ] && [ "$(jobs_on Office)" -eq 1 ] || fail "expected one job on each queue"
[ "$(job_title 1)" = "1991-92 Upper Deck CHECKLIST REPORT" ] || fail "checklist job titled '$(job_title 1)'"
[ "$(job_title 2)" = "CARD COLLECTION SUMMARY" ] || fail "summary job titled '$(job_title 2)'"

report="$WORK/run/REPORT.TXT"
summary_job="$CUPS_DIR/out/job-2.prn"
[ -s "$summary_job" ] || fail "the Office queue received nothing"
# The file holds the checklist, then the summary appended; with FF set to N a
# port ends like a file, so the summary's job is the file's tail to the byte.
size=$(stat -c %s "$summary_job")
cmp <(tail -c "$size" "$report") "$summary_job" || fail "the summary job differs from the summary in the file"
head -c 80 "$summary_job" | grep -q "^03/07/05 .*HOCKEY EDITION.* 09:04$" || fail "the summary job has no header"
checklist_file=$(($(stat -c %s "$report") - size))
head -c "$checklist_file" "$report" >"$WORK/checklist.txt"
# Lines of the checklist on paper: the file's lines without its two closing line ends.
lines=$(($(grep -c $'\r$' "$WORK/checklist.txt") - 2))

pdf=$(find "$CUPS_DIR/out/pdf" -name '*.pdf' | head -1)
[ -n "$pdf" ] || fail "cups-pdf wrote no PDF: $(ls -R "$CUPS_DIR/out")"
pages=$(pdfinfo "$pdf" 2>/dev/null | awk '/^Pages:/ {print $2}')
# cups-pdf's page is A4 (842 points) printed edge to edge at six lines an
# inch: 70 lines a page; the closing form feed starts no page of its own.
expected=$(((lines + 69) / 70))
echo "checklist: $lines lines, $pages pages (expected $expected)"
[ "$pages" -eq "$expected" ] || fail "the PDF has $pages pages, $lines lines make $expected"
pdfinfo "$pdf" 2>/dev/null | grep -q "^Title: *(1991-92 Upper Deck CHECKLIST REPORT)" || fail "the PDF is not titled with the report"
# A look at it: TH_CUPS_KEEP=folder keeps the PDF and its first and last
# pages as pictures there.
if [ -n "${TH_CUPS_KEEP:-}" ] && command -v pdftoppm >/dev/null; then
  mkdir -p "$TH_CUPS_KEEP"
  cp "$pdf" "$TH_CUPS_KEEP/checklist.pdf"
  pdftoppm -q -png -r 80 -f 1 -l 1 "$pdf" "$TH_CUPS_KEEP/checklist-first" 2>/dev/null || true
  pdftoppm -q -png -r 80 -f "$pages" -l "$pages" "$pdf" "$TH_CUPS_KEEP/checklist-last" 2>/dev/null || true
fi
echo "ok: LPT1 to the default destination, LPT2 to Office, bytes and pages as the report file gives"

# ---- 2. a checklist of two selected sets is one job ---------------------
run "$FF_NO $TO_LPT2 Down Down Down Enter Enter Enter Down Enter Space Down Space F3 $LEAVE"
wait_done Office 2
[ "$(jobs_on Office)" -eq 2 ] || fail "a run of two sets made $(( $(jobs_on Office) - 1 )) jobs"
headers=$(grep -c "TALLYHOUND - HOCKEY EDITION" "$CUPS_DIR/out/job-3.prn")
[ "$headers" -eq 2 ] || fail "the two-set job holds $headers reports"
echo "ok: two sets, one job of two reports"

# ---- 3. an unknown queue does not open ----------------------------------
run "$TO_LPT3 $SUMMARY Enter Esc $LEAVE"
[ "$(shown "Printing error.  Cannot open LPT3.")" -ge 1 ] || fail "no open error for LPT3"
[ "$(shown "Printer error.  Check that the printer is online and ready.")" -ge 1 ] || fail "no printer error after the open error"
echo "ok: an unknown queue: Cannot open LPT3, then the printer error and Esc"

# ---- 4. a queue that rejects jobs: retry, Esc; retry once it accepts ----
before=$(jobs_on Office)
cupsreject Office
run "$TO_LPT2 $SUMMARY Enter Esc $LEAVE"
[ "$(shown "Printer error.  Check that the printer is online and ready.")" -ge 2 ] || fail "no retry at the printer error"
[ "$(shown "Cannot open")" -eq 0 ] || fail "a queue that rejects jobs still opens"
[ "$(jobs_on Office)" -eq "$before" ] || fail "a rejected run left a job"
run "$TO_LPT2 $SUMMARY Enter $LEAVE" --on-screen "Printer error." "cupsaccept Office"
[ "$(shown "Printer error.")" -ge 1 ] || fail "the rejecting queue gave no printer error"
wait_done Office $((before + 1))
cmp <(tail -c "$size" "$report") "$CUPS_DIR/out/job-$(last_job Office).prn" \
  || fail "the job sent after the retry is not the whole summary"
echo "ok: a rejecting queue: printer error, retry, Esc; after the retry the whole job"

# ---- 5. Esc in the middle of a printout cancels the job -----------------
before=$(jobs_on Office)
files=$(ls "$CUPS_DIR/out" | wc -l)
run "$TO_LPT2 $CHECKLIST @60 Esc $LEAVE"
for _ in $(seq 1 50); do [ -z "$(lpstat -o Office)" ] && break; sleep 0.1; done
[ "$(jobs_on Office)" -eq $((before + 1)) ] || fail "the abandoned checklist never reached the server"
last=$(last_job Office)
grep -q "\[Job $last\] Canceled by \"root\"\|\[Job $last\] Job canceled by user" "$CUPS_DIR/log/error_log" \
  || fail "job $last was not cancelled: $(grep "\[Job $last\]" "$CUPS_DIR/log/error_log" | grep -v "^D" | tail -3)"
[ "$(ls "$CUPS_DIR/out" | wc -l)" -eq "$files" ] || fail "the cancelled job was printed"
echo "ok: Esc during the printout cancels job $last, nothing printed"

# ---- 6. a stopped server ------------------------------------------------
cups_stop
run "$TO_LPT2 $SUMMARY Enter Esc $LEAVE"
[ "$(shown "Printing error.  Cannot open LPT2.")" -ge 1 ] || fail "no open error for LPT2 without a server"
if [ ! -e /dev/usb/lp0 ] && [ ! -e /dev/lp0 ]; then
  run "$TO_LPT1 $SUMMARY Enter Esc $LEAVE"
  [ "$(shown "Printing error.  Cannot open LPT1.")" -ge 1 ] || fail "LPT1 without a server or a device opened"
fi
echo "ok: without a server LPT2 does not open and LPT1 goes to the raw devices"
