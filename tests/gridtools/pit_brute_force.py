#!/usr/bin/python3
"""One pass of the open-pit design worked out the slow way, straight from
its description: the grade range, the depth filter, the buffer ring, the
floating cones with every apex compared against every voxel at or above
its level (in X, Y, Z order), buffer to waste, air above the surface, the
excavation surface, benches, statistics and the grades restored.

Arguments: surface grid, grade model, excavation grid and output model
written by the program, then THRESHOLD_MIN THRESHOLD_MAX MAX_DEPTH_FILTER
(0/1) MAX_DEPTH MAX_SLOPE ADD_BENCHES (0/1) BENCH_HEIGHT ADD_BUFFER (0/1).

Prints "key value" lines: the class counts, the volumes, the stripping
ratio, the maximum pit depth, and the number of excavation nodes and
output voxels that differ from the program's files."""
import math
import struct
import sys
from fractions import Fraction

BUFFER, TARGET, WASTE, EXCAVATED, AIR, DEEP = 1, 2, 3, 4, 5, 6


def numbers(path):
    with open(path, encoding="ascii") as f:
        return [line.strip() for line in f if line.strip()]


def read_grid(path):
    lines = numbers(path)
    x_min, y_min = float(lines[0]), float(lines[1])
    nx, ny = int(lines[2]) + 1, int(lines[3]) + 1
    dx, dy = float(lines[4]), float(lines[5])
    nodes = [[float(lines[6 + i * ny + j]) for j in range(ny)] for i in range(nx)]
    return dict(x_min=x_min, y_min=y_min, nx=nx, ny=ny, dx=dx, dy=dy, nodes=nodes)


def single(v):
    return struct.unpack("f", struct.pack("f", v))[0]


def read_model(path):
    lines = numbers(path)
    head = [float(v) for v in lines[:12]]
    m = dict(x_min=head[0], dx=head[2], nx=int(head[3]) + 1,
             y_min=head[4], dy=head[6], ny=int(head[7]) + 1,
             z_min=head[8], dz=head[10], nz=int(head[11]) + 1)
    values = [single(float(v)) for v in lines[12:]]
    assert len(values) == m["nx"] * m["ny"] * m["nz"]
    # The file runs layer outermost, then row, column innermost.
    g = {}
    n = 0
    for k in range(m["nz"]):
        for j in range(m["ny"]):
            for i in range(m["nx"]):
                g[(i, j, k)] = values[n]
                n += 1
    m["g"] = g
    return m


def inclination(q, p):
    dx, dy, dz = p[0] - q[0], p[1] - q[1], p[2] - q[2]
    length = math.sqrt(dx * dx + dy * dy + dz * dz)
    if length == 0:
        return 0.0
    return math.asin(max(-1.0, min(1.0, dz / length))) * 57.2957795131


def main():
    surface = read_grid(sys.argv[1])
    model = read_model(sys.argv[2])
    excavation_file = read_grid(sys.argv[3])
    output_file = read_model(sys.argv[4])
    t_min, t_max = float(sys.argv[5]), float(sys.argv[6])
    depth_filter, max_depth = sys.argv[7] == "1", float(sys.argv[8])
    slope = float(sys.argv[9])
    benches, bench_height = sys.argv[10] == "1", float(sys.argv[11])
    buffer = sys.argv[12] == "1"

    nx, ny, nz = model["nx"], model["ny"], model["nz"]
    xs = [model["x_min"] + i * model["dx"] for i in range(nx)]
    ys = [model["y_min"] + j * model["dy"] for j in range(ny)]
    zs = [model["z_min"] + k * model["dz"] for k in range(nz)]
    ground = surface["nodes"]
    g = model["g"]
    order = [(i, j, k) for i in range(nx) for j in range(ny) for k in range(nz)]

    c = {}
    for v in order:
        value = g[v]
        c[v] = WASTE if value <= -9.99999e26 or value < t_min or value > t_max else TARGET
    if depth_filter:
        for (i, j, k) in order:
            if zs[k] < ground[i][j] - max_depth:
                c[(i, j, k)] = DEEP
    if buffer:
        for (i, j, k) in order:
            if c[(i, j, k)] != TARGET:
                continue
            for a in (i - 1, i, i + 1):
                for b in (j - 1, j, j + 1):
                    if (a, b) == (i, j) or not (0 <= a < nx and 0 <= b < ny):
                        continue
                    if c[(a, b, k)] != TARGET:
                        c[(a, b, k)] = BUFFER
    for p in order:
        if c[p] not in (TARGET, BUFFER):
            continue
        pp = (xs[p[0]], ys[p[1]], zs[p[2]])
        for q in order:
            if q == p or q[2] < p[2] or c[q] in (TARGET, EXCAVATED):
                continue
            if inclination((xs[q[0]], ys[q[1]], zs[q[2]]), pp) <= slope:
                c[q] = EXCAVATED
    for v in order:
        if c[v] == BUFFER:
            c[v] = EXCAVATED
    for (i, j, k) in order:
        if zs[k] > ground[i][j]:
            c[(i, j, k)] = AIR

    half = model["dz"] / 2
    depth = 0.0
    mismatched_nodes = 0
    for i in range(nx):
        for j in range(ny):
            node = ground[i][j]
            mined = [k for k in range(nz) if c[(i, j, k)] in (TARGET, EXCAVATED)]
            if mined:
                node = zs[min(mined)] - half
                depth = max(depth, ground[i][j] - node)
            if benches and any(c[(i, j, k)] == EXCAVATED for k in range(nz)):
                node = math.floor(Fraction(node) / Fraction(bench_height)) * bench_height
            if excavation_file["nodes"][i][j] != node:
                mismatched_nodes += 1

    mismatched_voxels = 0
    for v in order:
        want = 0.0 if c[v] in (AIR, DEEP) else g[v]
        got = output_file["g"][v]
        if not (got == want or (got <= -9.99999e26 and want <= -9.99999e26)):
            mismatched_voxels += 1

    counts = {k: sum(1 for v in order if c[v] == k) for k in range(1, 7)}
    voxel = model["dx"] * model["dy"] * model["dz"]
    ore, waste, excavated, air = (counts[k] * voxel for k in (TARGET, WASTE, EXCAVATED, AIR))
    ratio = -1.0 if ore < 1e-6 or excavated < 1e-6 else excavated / ore
    for k, name in ((TARGET, "ore"), (WASTE, "waste"), (EXCAVATED, "excavated"), (AIR, "air"), (DEEP, "deep")):
        print(name + "_count", counts[k])
    print("ore_volume", repr(ore))
    print("waste_in_place", repr(waste))
    print("excavated_waste", repr(excavated))
    print("air_volume", repr(air))
    print("pit_volume", repr(ore + excavated))
    print("stripping_ratio", repr(ratio))
    print("max_pit_depth", repr(depth))
    print("mismatched_nodes", mismatched_nodes)
    print("mismatched_voxels", mismatched_voxels)


main()
