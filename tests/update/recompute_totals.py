#!/usr/bin/python3
"""Recomputes every set's totals of a hockey program directory with dbfread,
apart from the program's own table code, and compares them with the totals
the catalogue stores.

    recompute_totals.py <dir>

Prints one line per set whose stored totals differ, then
"sets N, owned M, cards C, differing D"; the status is 1 when D > 0.
"""
import os
import sys

from dbfread import DBF

FACTORS = (18, 71, 107, 209, 235)  # one copy in good .. mint, in hundredths of the base
CONDITIONS = ("GOOD", "VERY_GOOD", "EXCELLENT", "NEAR_MINT", "MINT")


def table(folder, name):
    return DBF(os.path.join(folder, name), load=False, char_decode_errors="replace")


def one_copy(base, k):
    """A copy's value rounded to a whole cent, an exact half upward."""
    n = base * FACTORS[k]
    return (2 * n + 100) // 200 if n >= 0 else -((2 * -n + 100) // 200)


def number(value):
    return 0 if value is None else value


def main(folder):
    counts = {}
    values = {}

    def counts_of(letter):
        name = "HKCARDC.DBF" if letter == "C" else "HKCARDS.DBF"
        if name not in counts:
            counts[name] = [tuple(int(number(r[c])) for c in CONDITIONS) for r in table(folder, name)]
        return counts[name]

    def bases_of(letter):
        if letter not in values:
            values[letter] = [int(number(r["BASE"])) for r in table(folder, "HKVAL%s.DBF" % letter)]
        return values[letter]

    sets = owned = cards = differing = 0
    for record in table(folder, "TALHNDH.TOT"):
        sets += 1
        segments = [1]
        if number(record["SETNOCARD2"]) > 0:
            segments.append(2)
            if number(record["SETNOCARD3"]) > 0:
                segments.append(3)
        copies = value = 0
        for s in segments:
            letter = (record["SETVALFIL%d" % s] or " ")[0]
            quantity, base = counts_of(letter), bases_of(letter)
            first_value, first_quantity = int(record["SETBEG%d" % s]), int(record["SETBEGCRD%d" % s])
            for i in range(int(record["SETNOCARD%d" % s])):
                held = quantity[first_quantity - 1 + i] if first_quantity - 1 + i < len(quantity) else (0,) * 5
                for k, n in enumerate(held):
                    copies += n
                    if n > 0:
                        value += n * one_copy(base[first_value - 1 + i], k)
        if copies <= 0:
            copies = value = 0
        else:
            owned += 1
            cards += copies
        stored = (int(number(record["TOTALVALUE"])), int(number(record["TOTALCARDS"])))
        if stored != (value, copies):
            differing += 1
            print("%s: stored %d/%d, recomputed %d/%d" % (record["FILENAME"].rstrip(), stored[0], stored[1], value, copies))
    print("sets %d, owned %d, cards %d, differing %d" % (sets, owned, cards, differing))
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
