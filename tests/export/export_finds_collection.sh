#!/usr/bin/env bash
# Where talhnd-export reads and writes, in a scratch home: without --dir it
# reads the current directory's collection, or else the one the tallyhound
# command keeps under ${XDG_DATA_HOME:-~/.local/share}/tallyhound and says so;
# a folder without a collection is named with the option that picks another;
# a relative --output is relative to where the collector stands.
set -euo pipefail
export_program=$1 sample=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*"; exit 1; }

home=$work/home
mkdir -p "$home" "$work/stand" "$work/xdg" "$work/empty"
"$sample" "$home/.local/share/tallyhound" --demo >/dev/null
"$sample" "$work/xdg/tallyhound" --demo --edition 4 >/dev/null   # basketball: other rows
"$sample" "$work/here" >/dev/null                                # a collection without cards
mv "$work/here/TALHND.CFG" "$work/here/talhnd.cfg"               # as copied from DOS media
"$export_program" --dir "$home/.local/share/tallyhound" >"$work/home.csv"
"$export_program" --dir "$work/xdg/tallyhound" -e 4 >"$work/xdg.csv"
"$export_program" --dir "$work/here" >"$work/here.csv"
[ "$(grep -c '^catalogue,' "$work/home.csv")" -gt 0 ] || fail "the demo collection exports no cards"

# run DIR EXPECTED_CSV STDERR_TEXT XDG_DATA_HOME [ARGS...]: the export run in DIR
# with HOME set to the scratch home gives EXPECTED_CSV, and its standard error
# holds STDERR_TEXT (empty: says nothing).
run() {
  local dir=$1 expected=$2 said=$3 xdg=$4
  shift 4
  local err=$work/err
  (cd "$dir" && env -u XDG_DATA_HOME HOME="$home" ${xdg:+XDG_DATA_HOME="$xdg"} "$export_program" "$@") \
    >"$work/out.csv" 2>"$err" || fail "export in $dir failed: $(cat "$err")"
  cmp -s "$work/out.csv" "$expected" || fail "export in $dir ($*) did not read $expected"
  if [ -z "$said" ]; then
    [ ! -s "$err" ] || fail "export in $dir said: $(cat "$err")"
  else
    grep -qF -- "$said" "$err" || fail "export in $dir did not say '$said': $(cat "$err")"
  fi
}
run "$work/stand" "$work/home.csv" "reading the collection in $home/.local/share/tallyhound" ""
run "$work/stand" "$work/xdg.csv" "reading the collection in $work/xdg/tallyhound" "$work/xdg" -e basketball
run "$work/stand" "$work/home.csv" "reading the collection in $home/.local/share/tallyhound" "relative/xdg"
run "$work/here" "$work/here.csv" "" ""                     # the current directory's own collection
run "$work/stand" "$work/here.csv" "" "" --dir ../here      # --dir relative to where one stands

# Folders without a collection are named, with the option that picks another.
refused() {
  local dir=$1 said=$2
  shift 2
  if (cd "$dir" && env -u XDG_DATA_HOME HOME="$work/nohome" "$export_program" "$@") >"$work/out.csv" 2>"$work/err"
  then fail "an export without a collection succeeded ($*)"; fi
  [ ! -s "$work/out.csv" ] || fail "an export without a collection wrote rows"
  grep -qF -- "$said" "$work/err" || fail "not said: '$said' but: $(cat "$work/err")"
  grep -qF -- "--dir" "$work/err" || fail "the option is not named: $(cat "$work/err")"
}
refused "$work/stand" "no collection in the current directory nor in $work/nohome/.local/share/tallyhound"
refused "$work/stand" "no collection in $work/empty" --dir "$work/empty"
if "$export_program" --dir "$work/none" >/dev/null 2>"$work/err"; then fail "a missing folder was exported"; fi
grep -qF "cannot enter $work/none: No such file or directory" "$work/err" || fail "not said: $(cat "$work/err")"

# --output is relative to where the collector stands, with or without --dir.
(cd "$work/stand" && HOME="$home" "$export_program" -d ../home/.local/share/tallyhound -o mycards.csv)
(cd "$work/stand" && env -u XDG_DATA_HOME HOME="$home" "$export_program" -o sub.csv 2>/dev/null)
for f in mycards.csv sub.csv; do
  cmp -s "$work/stand/$f" "$work/home.csv" || fail "$f was not written where the collector stands"
  [ ! -e "$home/.local/share/tallyhound/$f" ] || fail "$f was written into the collection directory"
done
echo "ok: the collection found here, under XDG_DATA_HOME or ~/.local/share; folders without one named; output where the collector stands"
