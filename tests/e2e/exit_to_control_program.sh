#!/usr/bin/env bash
# A collector starts the hockey edition, sends reports to a file from now on,
# leaves for the control program and quits; the setting is kept on disk.
set -euo pipefail
edition=$1 control=$2 sample=$3
. "$(dirname "$0")/tmux_lib.sh"

"$sample" "$WORK/run" >/dev/null
cp "$edition" "$WORK/run/TALHNDH.EXE"
cp "$control" "$WORK/run/TALHND.EXE"

start "$WORK/run" ./TALHNDH.EXE
wait_for "1991 TALLYHOUND HOCKEY EDITION"
wait_for " Exit To Control Program "
screen | grep -qF "┌" || { echo "no box-drawing border on the screen"; screen; exit 1; }

reports_to_file_and_leave
wait_for "Hockey Edition"
keys Escape
wait_for "EXIT STATUS 0"

printer=$(/usr/bin/python3 -c "
import dbfread, sys
print(next(iter(dbfread.DBF(sys.argv[1], encoding='cp437')))['PRINTER'])" "$WORK/run/TALHND.CFG")
[ "$printer" = FILE ] || { echo "PRINTER is '$printer', not FILE"; exit 1; }
echo "ok: PRINTER is FILE after leaving through the control program"
