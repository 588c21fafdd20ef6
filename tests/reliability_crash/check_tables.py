#!/usr/bin/python3
# Reads every table of a program directory with dbfread, a dBASE reader that is
# not ours, and checks that each header's record count matches the records the
# file holds. Prints one line per problem; exit status 1 when there was one.
import glob
import os
import struct
import sys

import dbfread

problems = []
folder = sys.argv[1]
names = [n for n in sorted(os.listdir(folder)) if n.upper().endswith((".DBF", ".TOT", ".CFG", ".OLD"))]
for name in names:
    path = os.path.join(folder, name)
    data = open(path, "rb").read()
    if len(data) < 32:
        problems.append(f"{name}: {len(data)} bytes, no header")
        continue
    count, header_len, rec_len = struct.unpack("<IHH", data[4:12])
    body = len(data) - header_len
    # The records, then at most the end-of-file marker.
    if rec_len <= 0 or body < count * rec_len or body > count * rec_len + 1:
        problems.append(f"{name}: header says {count} records of {rec_len} bytes, file has {body} bytes after the header")
        continue
    try:
        table = dbfread.DBF(path, load=True, ignore_missing_memofile=True, char_decode_errors="replace")
        records = len(table.records) + len(table.deleted)
        if records != count:
            problems.append(f"{name}: dbfread read {records} records, header says {count}")
    except Exception as e:  # noqa: BLE001 - any refusal is the finding
        problems.append(f"{name}: dbfread: {e}")
for p in problems:
    print(p)
sys.exit(1 if problems else 0)
