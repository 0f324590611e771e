#!/usr/bin/python3
"""An outside reader of the grid file, written from the file's layout:
six header lines (xmin, ymin, ncols - 1, nrows - 1, xspacing, yspacing),
the nodes column by column, and an optional block of fault segments
between "<FAULTS>" and "</FAULTS>", four lines each.

Prints "ncols nrows", then xmin ymin xspacing yspacing, every node in
file order and every fault value, one value a line in Python's repr.
Fails when a line is not CR LF terminated or a value is not a number.
"""
import sys

data = open(sys.argv[1], "rb").read().decode("ascii")
assert data.endswith("\r\n"), "last line without CR LF"
lines = data[:-2].split("\r\n")
assert all("\n" not in l and "\r" not in l for l in lines), "stray line end"
xmin, ymin = float(lines[0]), float(lines[1])
ncols, nrows = int(lines[2]) + 1, int(lines[3]) + 1
xspacing, yspacing = float(lines[4]), float(lines[5])
print(ncols, nrows)
for v in (xmin, ymin, xspacing, yspacing):
    print(repr(v))
nodes = lines[6:6 + ncols * nrows]
assert len(nodes) == ncols * nrows
for l in nodes:
    assert len(l) == 23 and l[0] in " -" and l[2] == "." and l[17] == "E", l
    print(repr(float(l)))
rest = lines[6 + ncols * nrows:]
if rest:
    assert rest[0] == "<FAULTS>" and rest[-1] == "</FAULTS>" and (len(rest) - 2) % 4 == 0
    for l in rest[1:-1]:
        print(repr(float(l)))
