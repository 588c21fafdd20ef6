#!/usr/bin/env bash
# A collector with a demo collection in a catalogue copied 10 times runs Update
# All Data Files from the main menu: the progress bar fills as the walk goes
# through the catalogue, and the main menu comes back. The program reads from
# a slow drive here, every read held up by 10 ms (strace's fault injection),
# since from the page cache the update ends before the screen can be read back.
set -euo pipefail
edition=$1 sample=$2
. "$(dirname "$0")/tmux_lib.sh"
command -v strace >/dev/null || { echo "strace is not installed: skipped"; exit 77; }
strace -o /dev/null true 2>/dev/null || { echo "this machine does not let strace trace: skipped"; exit 77; }

"$sample" "$WORK/run" --scale 10 --demo >/dev/null
cp "$edition" "$WORK/run/TALHNDH.EXE"

start "$WORK/run" "strace -o /dev/null -e trace=pread64 -e inject=pread64:delay_enter=10000 ./TALHNDH.EXE"
wait_for " Exit To Control Program "
keys Up Up Up Enter        # from the top, up past Exit and Change Configuration
wait_for "Reading"         # the update has begun (before, the menu is still up)
# Every state of the bar row seen while the update runs.
seen=$(mktemp)
for _ in $(seq 1 400); do
  s=$(screen)
  grep -oE '[█░]{30} [0-9]+ of [0-9]+' <<<"$s" >>"$seen" || true
  grep -qF " Exit To Control Program " <<<"$s" && ! grep -qF "Reading" <<<"$s" && break
  sleep 0.02
done
states=$(sort -u "$seen" | wc -l)
echo "bar states seen: $states"; sort -u "$seen" | head -5
[ "$states" -ge 2 ] || { echo "the progress bar was not seen moving"; screen; exit 1; }
grep -vqE ' of 551$' "$seen" && { echo "the bar did not count the 551 sets"; exit 1; }
wait_for " Exit To Control Program "
wait_for "Current Work File:"
echo "ok: the bar moved through the catalogue and the menu came back"
