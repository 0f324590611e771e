"""An independent reading of the cluster analysis file.

Reads JSON {"names": [...], "columns": [[...], ...]} on standard input
(columns of raw values, one per data column) and writes the expected
file: the normalised city-block distance of every pair, the most
similar first, "nodes", then the mean distance of every two pairs.
"""
import json
import sys

import numpy as np

data = json.load(sys.stdin)
names = data["names"]
columns = [np.array(c, dtype=float) for c in data["columns"]]


def scaled(v):
    lo, hi = v.min(), v.max()
    return np.zeros_like(v) if hi == lo else (v - lo) / (hi - lo)


columns = [scaled(c) for c in columns]
n = len(names)
pairs = []
for i in range(n):
    for j in range(i + 1, n):
        d = 0.0
        for c in columns:
            d += abs(float(c[i]) - float(c[j]))
        pairs.append((i, j, d))
ds = np.array([p[2] for p in pairs])
lo, hi = ds.min(), ds.max()
pairs = [(i, j, 0.0 if hi == lo else (d - lo) / (hi - lo)) for i, j, d in pairs]
pairs.sort(key=lambda p: p[2])


def text(x):
    t = "%.10f" % x
    t = t.rstrip("0")
    return t + "0" if t.endswith(".") else t


out = []
for i, j, d in pairs:
    out.append("%s\t%s\t%s" % (names[i], names[j], text(d)))
out.append("nodes")
for a in range(len(pairs)):
    pa = pairs[a]
    for b in range(a + 1, len(pairs)):
        pb = pairs[b]
        out.append("%s\t%s\t%s\t%s\t%s" % (names[pa[0]], names[pa[1]], names[pb[0]], names[pb[1]],
                                           text((pa[2] + pb[2]) / 2)))
sys.stdout.write("\r\n".join(out) + "\r\n")
