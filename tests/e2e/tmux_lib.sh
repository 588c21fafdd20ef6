# Helpers for driving a program in a detached 80x25 tmux session.
command -v tmux >/dev/null || { echo "tmux is not installed: skipped"; exit 77; }
SESSION="th_e2e_$$"
export TMUX_TMPDIR=$(mktemp -d)
cleanup() { tmux kill-server 2>/dev/null; rm -rf "$TMUX_TMPDIR" "$WORK"; }
trap cleanup EXIT
WORK=$(mktemp -d)

# start DIR COMMAND: runs COMMAND in DIR; the pane stays after it ends.
start() {
  tmux new-session -d -s "$SESSION" -x 80 -y 25 \
    "cd '$1' && LANG=C.UTF-8 LC_ALL=C.UTF-8 ASAN_OPTIONS=detect_leaks=0 $2; echo \"EXIT STATUS \$?\"; sleep 600"
}
screen() { tmux capture-pane -p -t "$SESSION"; }
keys() { tmux send-keys -t "$SESSION" "$@"; }
# wait_for TEXT: until the screen shows TEXT, at most 20 seconds.
wait_for() {
  for _ in $(seq 1 200); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  echo "timed out waiting for: $1"; echo "---- screen ----"; screen; exit 1
}

# From the main menu: reports go to a file from now on (Change Configuration,
# the printer port menu, FILE), then Exit To Control Program.
reports_to_file_and_leave() {
  keys Up Up Enter          # Change Configuration
  wait_for " Change Printer Port "
  keys Enter                # the printer port menu, bar on LPT1
  wait_for "Current Selection: SCRN"
  keys Up Up Enter          # up past SCREEN to FILE
  sleep 0.3
  keys Up Enter             # Exit To Control Program
  wait_for "Start which edition?"
}
