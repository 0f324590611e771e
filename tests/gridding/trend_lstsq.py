#!/usr/bin/python3
"""An outside check of the trend surfaces and their coefficient file.

  trend_lstsq.py POINTS COF

POINTS holds the control points in data units, one "x y z" line each; COF
is the coefficient file written from them. The file is read with struct as
99 little-endian doubles. Each axis is normalised on its own range, the
surfaces of orders 1 to 3 are fitted with numpy.linalg.lstsq on the terms
1, x, y, x^2, xy, y^2, x^3, x^2y, xy^2, y^3, and the fitted values at the
points are compared with those of the file's coefficients (within 1e-9),
as are the correlation coefficients x 100 (records 84 to 86) and the
scaling records (90 to 98, exactly). Prints one line per check; exits 1
when one fails.
"""
import struct
import sys

import numpy

points = numpy.loadtxt(sys.argv[1], ndmin=2)
data = open(sys.argv[2], "rb").read()
failed = False


def check(ok, text):
    global failed
    print(("ok   " if ok else "FAIL ") + text)
    failed = failed or not ok


check(len(data) == 99 * 8, "file of %d bytes" % len(data))
records = struct.unpack("<99d", data)
check(records[0] == 0.0, "record 0 is 0")
scaled = []
for axis in range(3):
    lo, hi = float(points[:, axis].min()), float(points[:, axis].max())
    scale = 1.0 / (hi - lo)
    got = records[90 + 3 * axis: 93 + 3 * axis]
    check(got == (lo, hi, scale), "axis %d scaling %r" % (axis, got))
    scaled.append((points[:, axis] - lo) * scale)
x, y, z = scaled

starts = {1: 1, 2: 4, 3: 10}
for order in (1, 2, 3):
    columns = [x ** (d - k) * y ** k for d in range(order + 1) for k in range(d + 1)]
    a = numpy.column_stack(columns)
    coefficients, *_ = numpy.linalg.lstsq(a, z, rcond=None)
    theirs = a @ coefficients
    block = numpy.array(records[starts[order]: starts[order] + len(columns)])
    ours = a @ block
    worst = float(numpy.max(numpy.abs(ours - theirs)))
    check(worst <= 1e-9, "order %d fitted values differ by at most %.3g" % (order, worst))
    total = float(numpy.sum(z * z) - numpy.sum(z) ** 2 / len(z))
    explained = float(numpy.sum(theirs * theirs) - numpy.sum(theirs) ** 2 / len(z))
    r = 100.0 * (abs(explained / total) ** 0.5 if total != 0 else 1.0)
    check(abs(records[83 + order] - r) <= 1e-7, "order %d correlation %r against %r" % (order, records[83 + order], r))
sys.exit(1 if failed else 0)
