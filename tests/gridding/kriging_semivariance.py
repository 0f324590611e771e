#!/usr/bin/python3
"""An outside computation of the observed semivariances of a variogram file.

  kriging_semivariance.py POINTS SPOKE_INC SPOKE_TOL DIST_INC DIST_TOL MAX_DIST

POINTS holds one "x y z" line per control point. Every pair i < j is put
into a spoke and a distance class by the class rules:
  h = |(dx, dy)|; the pair counts only when |dinc - dtol| <= h < max;
  direction a: 90 when |dx| >= 60 |dy|, else atan(dx / dy) in degrees,
  plus 180 when negative;
  spoke k: 1 when a >= 180 - stol, else the smallest k >= 1 with
  (k - 1) sinc + stol >= a; counted only when |a - (k - 1) sinc| < stol;
  class c = int(h / dinc + 1); counted only when |c dinc - dinc/2 - h| < dtol.
Classes with at least two pairs give a record (direction, distance,
sum of dz^2 / (2 count)), spokes 1 to 18 outer, classes 1 to 20 inner;
each is printed as three reprs on a line.
"""
import math
import sys

points = [tuple(float(v) for v in line.split()) for line in open(sys.argv[1]) if line.strip()]
sinc, stol, dinc, dtol, dmax = (float(v) for v in sys.argv[2:7])
count = {}
total = {}
smallest = abs(dinc - dtol)
for i in range(len(points)):
    for j in range(i + 1, len(points)):
        dx = points[j][0] - points[i][0]
        dy = points[j][1] - points[i][1]
        dz = points[j][2] - points[i][2]
        h = math.sqrt(dx * dx + dy * dy)
        if not (h < dmax and h >= smallest):
            continue
        if abs(dx) >= 60 * abs(dy):
            a = 90.0
        else:
            a = math.atan(dx / dy) * 180 / math.pi
            if a < 0:
                a += 180
        if a >= 180 - stol:
            k = 1
        else:
            k = 1
            while not ((k - 1) * sinc + stol >= a):
                k += 1
        if not abs(a - (k - 1) * sinc) < stol:
            continue
        c = int(h / dinc + 1)
        if not abs(c * dinc - dinc / 2 - h) < dtol:
            continue
        assert 1 <= k <= 18 and 1 <= c <= 20, (k, c)
        count[(k, c)] = count.get((k, c), 0) + 1
        total[(k, c)] = total.get((k, c), 0.0) + dz * dz
for k in range(1, 19):
    for c in range(1, 21):
        if count.get((k, c), 0) >= 2:
            print(repr((k - 1) * sinc), repr(c * dinc - dinc / 2), repr(total[(k, c)] / (2 * count[(k, c)])))
