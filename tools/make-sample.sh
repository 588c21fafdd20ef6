#!/usr/bin/env bash
# Writes a ready program directory: the sample edition's tables and, when they
# have been built, copies of the hockey program and the control program.
#   tools/make-sample.sh <build dir> <target dir> <scale> <demo: 0, 1 or dense>
# A target that already holds a catalogue keeps its tables (a collector's data
# is never overwritten); FORCE=1 replaces them. The programs are copied anyway.
set -euo pipefail
[ $# -eq 4 ] || { echo "usage: $0 <build dir> <target dir> <scale> <demo>" >&2; exit 2; }
build=$1; target=$2; scale=${3:-1}; demo=${4:-0}
[[ "$scale" =~ ^[0-9]+$ ]] || { echo "SCALE must be a whole number, not '$scale'" >&2; exit 2; }

cmake --build "$build" --target talhnd_sample >/dev/null
args=("$target" --scale "$scale")
case "$demo" in
  1|yes|YES|y|Y) args+=(--demo) ;;
  dense|DENSE) args+=(--demo dense) ;;
  0|no|NO|n|N|"") ;;
  *) echo "DEMO must be 0, 1 or dense, not '$demo'" >&2; exit 2 ;;
esac
[ "${FORCE:-0}" = 1 ] && args+=(--force)

if [ -e "$target/TALHNDH.TOT" ] && [ "${FORCE:-0}" != 1 ]; then
  echo "$target already holds a collection; its tables are kept (FORCE=1 replaces them)"
else
  "$build/tools/sample/talhnd_sample" "${args[@]}"
fi

for exe in "$build/src/screens/TALHNDH.EXE" "$build/src/control/TALHND.EXE"; do
  if [ -f "$exe" ]; then
    cp -f "$exe" "$target/"
  else
    echo "note: $exe is not built; copy it into $target when it is" >&2
  fi
done
