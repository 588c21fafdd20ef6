#!/usr/bin/env bash
# In a directory with all four editions, the control program lists each one,
# starts it, and is back when the edition is left through its main menu, with
# its bar on the edition just left: one Down reaches the next.
set -euo pipefail
control=$1 sample=$2 lib=$3
shift 3
. "$lib/tmux_lib.sh"

dir=$WORK/all
for n in 1 2 3 4; do "$sample" "$dir" --edition "$n" >/dev/null; done
cp "$control" "$dir/TALHND.EXE"
for exe in "$@"; do cp "$exe" "$dir/"; done

start "$dir" ./TALHND.EXE
wait_for "Start which edition?"
down=()
for sport in Baseball Football Hockey Basketball; do
  wait_for "$sport Edition"
  keys "${down[@]}" Enter
  wait_for "1991 TALLYHOUND ${sport^^} EDITION"
  wait_for " Exit To Control Program "
  keys Up Enter           # Exit To Control Program
  wait_for "Start which edition?"
  down=(Down)
done
keys Escape
wait_for "EXIT STATUS 0"
echo "ok: each of the four editions started from the control program and left back to it, the bar on it"
