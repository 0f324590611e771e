#!/usr/bin/python3
"""Reads a solid model file (.mod) written for one fracture disc and checks
every voxel against the distance to that disc, worked out here from the
disc's centre, dip direction, dip and radius: the disc's normal points
down its dip, the distance is the height above the disc's plane inside
the rim and the distance to the rim circle beyond it.

Arguments: model file, cx, cy, cz, dip direction, dip, radius, sign
(1, or -1 for a negated model). Prints the number of voxels and the
largest difference relative to the distance (plus 1e-6 absolute)."""
import math
import sys


def main():
    path = sys.argv[1]
    cx, cy, cz, direction, dip, radius, sign = (float(v) for v in sys.argv[2:9])
    with open(path, encoding="ascii") as f:
        lines = [line.strip() for line in f if line.strip()]
    head = [float(v) for v in lines[:12]]
    x_min, _, dx, nx = head[0], head[1], head[2], int(head[3]) + 1
    y_min, _, dy, ny = head[4], head[5], head[6], int(head[7]) + 1
    z_min, _, dz, nz = head[8], head[9], head[10], int(head[11]) + 1
    values = [float(v) for v in lines[12:]]
    assert len(values) == nx * ny * nz, (len(values), nx, ny, nz)
    a, d = math.radians(direction), math.radians(dip)
    normal = (math.sin(d) * math.sin(a), math.sin(d) * math.cos(a), math.cos(d))
    worst = 0.0
    n = 0
    for k in range(nz):
        for j in range(ny):
            for i in range(nx):
                p = (x_min + i * dx - cx, y_min + j * dy - cy, z_min + k * dz - cz)
                h = sum(p[t] * normal[t] for t in range(3))
                in_plane = [p[t] - h * normal[t] for t in range(3)]
                r = math.sqrt(sum(v * v for v in in_plane))
                want = abs(h) if r < radius else math.hypot(h, r - radius)
                got = sign * values[n]
                worst = max(worst, abs(got - want) / (want + 1e-6))
                n += 1
    print(n, worst)


main()
