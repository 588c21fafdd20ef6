#!/usr/bin/env bash
# The launcher in a scratch home, over a prefix whose programs are small
# scripts saying which version they are (the tables come from the real
# generator):
# - where links cannot be made (an `ln` that fails stands for such a file
#   system) the programs are copied, an upgrade replaces the launcher's own
#   copies, a working `ln` turns them back into links, and a program file the
#   collector put there is never touched;
# - a table restored beside the collector's is named, and a restored totals
#   table comes with the advice to run "Update All Data Files".
set -euo pipefail
launcher=$1 sample=$2 data=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*"; exit 1; }

prefix=$work/prefix
mkdir -p "$prefix/bin" "$prefix/lib/tallyhound" "$prefix/share/tallyhound" "$work/home" "$work/nolinks"
cp "$launcher" "$prefix/bin/tallyhound"
chmod +x "$prefix/bin/tallyhound"
ln -s "$sample" "$prefix/lib/tallyhound/talhnd_sample"
ln -s "$data" "$prefix/share/tallyhound/data"
printf '#!/bin/sh\nexit 1\n' >"$work/nolinks/ln"
chmod +x "$work/nolinks/ln"
collection=$work/home/.local/share/tallyhound

# install VERSION: the installed control program and hockey edition of that version.
install() {
  for p in TALHND TALHNDH; do
    printf '#!/bin/sh\necho "%s %s"\n' "$p" "$1" >"$prefix/lib/tallyhound/$p.EXE"
    chmod +x "$prefix/lib/tallyhound/$p.EXE"
  done
}
# launch links|nolinks: starts the launcher; what the control program said is in $said, stderr in $work/err.
launch() {
  local path=$PATH
  [ "$1" = links ] || path=$work/nolinks:$PATH
  said=$(env -u XDG_DATA_HOME HOME="$work/home" PATH="$path" "$prefix/bin/tallyhound" 2>"$work/err") ||
    fail "the launcher failed: $(cat "$work/err")"
}
is_copy() { [ -f "$collection/$1" ] && [ ! -L "$collection/$1" ]; }

# ---- copies where links cannot be made, kept current across upgrades
mkdir -p "$collection"
printf '#!/bin/sh\necho "my own hockey"\n' >"$collection/TALHNDH.EXE"   # the collector's own wrapper
chmod +x "$collection/TALHNDH.EXE"
install v1
launch nolinks
[ "$said" = "TALHND v1" ] || fail "first start ran: $said"
is_copy TALHND.EXE || fail "TALHND.EXE is not a copy"
grep -q "setting up the hockey edition's tables" "$work/err" || fail "no setting-up message: $(cat "$work/err")"
grep -q "restored" "$work/err" && fail "a first start spoke of restoring: $(cat "$work/err")"

install v2
launch nolinks
[ "$said" = "TALHND v2" ] || fail "after the upgrade the old control program ran: $said"
is_copy TALHND.EXE || fail "TALHND.EXE is no longer a copy"
[ "$("$collection/TALHNDH.EXE")" = "my own hockey" ] || fail "the collector's TALHNDH.EXE was replaced"

launch links   # links possible again: the launcher's copy becomes a link
[ "$(readlink "$collection/TALHND.EXE")" = "$prefix/lib/tallyhound/TALHND.EXE" ] || fail "the copy was not made a link"
[ "$("$collection/TALHNDH.EXE")" = "my own hockey" ] || fail "the collector's TALHNDH.EXE was replaced by a link"

install v3
launch nolinks
[ "$said" = "TALHND v3" ] || fail "a link was not followed by a copy of v3: $said"
printf '#!/bin/sh\necho "my own control"\n' >"$collection/TALHND.EXE"   # the collector edits the copy
install v4
launch nolinks
[ "$said" = "my own control" ] || fail "the collector's changed TALHND.EXE was replaced: $said"
[ "$("$collection/TALHNDH.EXE")" = "my own hockey" ] || fail "the collector's TALHNDH.EXE was replaced"
ls -A "$collection" | grep -q '\.new$' && fail "a half-placed program was left behind"

# ---- tables restored beside the collector's are named
for case in "TALHNDH.TOT:advice" "HKSTARS.DBF:no advice"; do
  table=${case%%:*} advice=${case#*:}
  rm "$collection/$table"
  launch links
  [ -e "$collection/$table" ] || fail "$table was not restored"
  grep -qF "the hockey edition's tables $table were missing and have been restored as shipped" "$work/err" ||
    fail "the restoring of $table was not said: $(cat "$work/err")"
  if [ "$advice" = advice ]; then
    grep -qF '"Update All Data Files" in the hockey edition' "$work/err" || fail "no advice for $table: $(cat "$work/err")"
  else
    grep -qF "Update All Data Files" "$work/err" && fail "advice given for $table: $(cat "$work/err")"
  fi
done
launch links
[ ! -s "$work/err" ] || fail "a start with nothing missing said: $(cat "$work/err")"
echo "ok: copies kept current and the collector's own programs kept; restored tables named, with advice for totals"
