#!/usr/bin/env bash
# Installs the build tree into a scratch prefix and starts the launcher with a
# fresh XDG_DATA_HOME: the collection directory is set up, the control program
# lists the four editions, the hockey edition runs and a setting is changed on
# the way out. The collector then changes a quantity, keeps a table under a
# lower-case name and loses a shipped table; the second start brings back only
# the lost table and keeps everything else, which the installed talhnd-export
# shows.
set -euo pipefail
build=$1
. "$2/tmux_lib.sh"

prefix=$WORK/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/tallyhound bin/talhnd-export bin/talhnd-import share/man/man1/tallyhound.1 \
         share/man/man1/talhnd-import.1 lib/tallyhound/TALHND.EXE \
         lib/tallyhound/TALHNDB.EXE lib/tallyhound/TALHNDF.EXE lib/tallyhound/TALHNDH.EXE \
         lib/tallyhound/TALHNDK.EXE lib/tallyhound/talhnd_sample share/tallyhound/data/hockey/sets.csv; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done

xdg=$WORK/xdg
collection=$xdg/tallyhound
launch="HOME='$WORK/home' XDG_DATA_HOME='$xdg' '$prefix/bin/tallyhound'"

# ---- first start: set up, run hockey, send reports to a file from now on
start "$WORK" "$launch"
wait_for "Start which edition?"
for sport in Baseball Football Hockey Basketball; do wait_for "$sport Edition"; done
keys Down Down Enter
wait_for "1991 TALLYHOUND HOCKEY EDITION"
wait_for " Exit To Control Program "
reports_to_file_and_leave
keys Escape
wait_for "EXIT STATUS 0"
tmux kill-session -t "$SESSION"

[ "$(readlink "$collection/TALHNDH.EXE")" = "$prefix/lib/tallyhound/TALHNDH.EXE" ] ||
  { echo "TALHNDH.EXE is not a link to the installed program"; ls -l "$collection"; exit 1; }
ls "$collection"/.setup.* >/dev/null 2>&1 && { echo "a scratch folder was left behind"; exit 1; }

# ---- the collector's own changes between the runs
/usr/bin/python3 - "$collection/HKCARDS.DBF" <<'PY'
import struct, sys
path = sys.argv[1]
with open(path, 'r+b') as f:
    head = f.read(32)
    header_len, record_len = struct.unpack('<HH', head[8:12])
    offset, pos = 1, 32
    while True:
        f.seek(pos); d = f.read(32)
        if d[0] == 0x0D: break
        name = d[:11].split(b'\0')[0].decode()
        if name == 'MINT': break
        offset += d[16]; pos += 32
    f.seek(header_len + offset)   # record 1, field MINT (one digit)
    f.write(b'7')
PY
mv "$collection/HKCARDC.DBF" "$collection/hkcardc.dbf"
rm "$collection/BBSTARS.DBF"
sum_before=$(md5sum <"$collection/TALHNDH.TOT")

# ---- second start: everything kept, only the lost table back
start "$WORK" "$launch"
wait_for "Start which edition?"
wait_for "Hockey Edition"
keys Escape
wait_for "EXIT STATUS 0"

printer=$(/usr/bin/python3 -c "
import dbfread, sys
print(next(iter(dbfread.DBF(sys.argv[1], encoding='cp437')))['PRINTER'])" "$collection/TALHND.CFG")
[ "$printer" = FILE ] || { echo "PRINTER is '$printer', not FILE"; exit 1; }
[ -e "$collection/BBSTARS.DBF" ] || { echo "the lost BBSTARS.DBF was not brought back"; exit 1; }
[ -e "$collection/HKCARDC.DBF" ] && { echo "HKCARDC.DBF was added beside hkcardc.dbf"; exit 1; }
[ "$(md5sum <"$collection/TALHNDH.TOT")" = "$sum_before" ] || { echo "TALHNDH.TOT was replaced"; exit 1; }
"$prefix/bin/talhnd-export" --dir "$collection" >"$WORK/out.csv"
grep -q '^catalogue,1951-52 Parkhurst,1,[^,]*,0,0,0,0,7,7,' "$WORK/out.csv" ||
  { echo "the quantity changed between the runs is not there:"; head -3 "$WORK/out.csv"; exit 1; }
# The installed import reads a file from where the collector stands and
# finds the launcher's collection by itself.
printf 'Set,Card,Condition,Quantity\r\n1951-52 Parkhurst,1,M,9\r\n' >"$WORK/in.csv"
(cd "$WORK" && HOME="$WORK/home" XDG_DATA_HOME="$xdg" "$prefix/bin/talhnd-import" collection in.csv --dry-run) \
  >"$WORK/dry.txt" 2>&1 || { echo "the installed talhnd-import failed:"; cat "$WORK/dry.txt"; exit 1; }
grep -q '1 cards changed in 1 sets' "$WORK/dry.txt" || { echo "talhnd-import said:"; cat "$WORK/dry.txt"; exit 1; }
echo "ok: installed, set up on first start, collector's data kept on the second"
