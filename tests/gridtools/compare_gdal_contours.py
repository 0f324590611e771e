#!/usr/bin/python3
"""Compares the contour lines of our plot with gdal_contour's on one grid.

    compare_gdal_contours.py GRID.asc PLOT.vs6 DECODER LEVEL [LEVEL ...]

GRID.asc is an ESRI ASCII grid whose cell centres are our nodes; PLOT.vs6
holds our lines (polylines and line records, each with its level in the
polyline's elevation, line records matched by position); DECODER is
tests/plotfile/decode_plot.py. For every level: each of our vertices must
lie within one cell diagonal of GDAL's line of that level and each of
GDAL's vertices within one diagonal of ours, and the line lengths must
agree within 2 %. Prints one line per level; exit status 1 on a failure.
"""
import json
import math
import os
import subprocess
import sys
import tempfile

import numpy


def read_header(path):
    header = {}
    with open(path) as f:
        for _ in range(6):
            key, value = f.readline().split()
            header[key.lower()] = float(value)
    return header


def gdal_lines(grid, levels, folder):
    out = os.path.join(folder, "gdal.geojson")
    subprocess.run(["gdal_contour", "-q", "-a", "level", "-f", "GeoJSON", "-fl", *[repr(l) for l in levels],
                    grid, out], check=True)
    with open(out) as f:
        data = json.load(f)
    lines = {}
    for feature in data["features"]:
        level = feature["properties"]["level"]
        geometry = feature["geometry"]
        parts = [geometry["coordinates"]] if geometry["type"] == "LineString" else geometry["coordinates"]
        for part in parts:
            lines.setdefault(round(level, 9), []).append(numpy.array(part, dtype=float)[:, :2])
    return lines


def clip_segment(p, q, box):
    """The part of segment p-q inside the box (x0, y0, x1, y1), or None."""
    t0, t1 = 0.0, 1.0
    d = q - p
    for delta, start, low, high in ((d[0], p[0], box[0], box[2]), (d[1], p[1], box[1], box[3])):
        if delta == 0:
            if start < low or start > high:
                return None
            continue
        a, b = (low - start) / delta, (high - start) / delta
        if a > b:
            a, b = b, a
        t0, t1 = max(t0, a), min(t1, b)
        if t0 > t1:
            return None
    return p + t0 * d, p + t1 * d


def clip_lines(lines, box):
    """GDAL runs its lines on to the outer edges of the border cells, half a
    cell beyond the outer nodes; our lines end at the nodes' rectangle, so
    GDAL's are cut to it."""
    out = []
    for line in lines:
        current = []
        for p, q in zip(line[:-1], line[1:]):
            part = clip_segment(p, q, box)
            if part is None:
                if len(current) > 1:
                    out.append(numpy.array(current))
                current = []
                continue
            a, b = part
            if not current or numpy.abs(numpy.array(current[-1]) - a).max() > 1e-9:
                if len(current) > 1:
                    out.append(numpy.array(current))
                current = [a]
            current.append(b)
        if len(current) > 1:
            out.append(numpy.array(current))
    return out


def our_lines(plot, decoder, levels):
    result = subprocess.run(["/usr/bin/python3", decoder, plot], check=True, capture_output=True, text=True)
    records = json.loads(result.stdout)["records"]
    lines = {}
    for r in records:
        if r["type"] == 44:
            level = r["fields"]["elevation"]
            lines.setdefault(round(level, 9), []).append(numpy.array(r["blob"], dtype=float))
        elif r["type"] == 43:
            f = r["fields"]
            # A line record has no level: it belongs to the level whose
            # GDAL line it lies nearest to (decided by the caller).
            lines.setdefault(None, []).append(numpy.array([[f["x1"], f["y1"]], [f["x2"], f["y2"]]]))
    return lines


def segments(lines):
    starts = [l[:-1] for l in lines if len(l) > 1]
    ends = [l[1:] for l in lines if len(l) > 1]
    if not starts:
        return numpy.zeros((0, 2)), numpy.zeros((0, 2))
    return numpy.concatenate(starts), numpy.concatenate(ends)


def distances_to(points, lines):
    """The distance of each point to the nearest segment of the lines."""
    a, b = segments(lines)
    if len(a) == 0:
        return numpy.full(len(points), numpy.inf)
    d = b - a
    dd = numpy.maximum((d * d).sum(axis=1), 1e-300)
    out = numpy.empty(len(points))
    for start in range(0, len(points), 256):
        p = points[start:start + 256]
        t = numpy.clip(((p[:, None, :] - a[None, :, :]) * d[None, :, :]).sum(axis=2) / dd[None, :], 0, 1)
        foot = a[None, :, :] + t[:, :, None] * d[None, :, :]
        out[start:start + 256] = numpy.sqrt(((p[:, None, :] - foot) ** 2).sum(axis=2)).min(axis=1)
    return out


def length(lines):
    return sum(float(numpy.sqrt((numpy.diff(l, axis=0) ** 2).sum(axis=1)).sum()) for l in lines)


def main(argv):
    grid, plot, decoder = argv[1], argv[2], argv[3]
    levels = [float(v) for v in argv[4:]]
    header = read_header(grid)
    diagonal = header["cellsize"] * math.sqrt(2)
    size = header["cellsize"]
    box = (header["xllcenter"], header["yllcenter"], header["xllcenter"] + (header["ncols"] - 1) * size,
           header["yllcenter"] + (header["nrows"] - 1) * size)
    with tempfile.TemporaryDirectory() as folder:
        theirs = {level: clip_lines(lines, box) for level, lines in gdal_lines(grid, levels, folder).items()}
    ours = our_lines(plot, decoder, levels)
    # Line records go to the level of the GDAL line nearest to them.
    for line in ours.pop(None, []):
        best = min(levels, key=lambda l: distances_to(line, theirs.get(round(l, 9), [])).max())
        ours.setdefault(round(best, 9), []).append(line)
    failed = False
    for level in levels:
        key = round(level, 9)
        mine, gdal = ours.get(key, []), theirs.get(key, [])
        if not mine or not gdal:
            print(f"level {level}: ours {len(mine)} lines, GDAL {len(gdal)} lines")
            failed = failed or bool(mine) != bool(gdal)
            continue
        our_points = numpy.concatenate(mine)
        their_points = numpy.concatenate(gdal)
        ours_far = distances_to(our_points, gdal).max()
        their_distances = distances_to(their_points, mine)
        theirs_far = their_distances.max()
        if theirs_far > diagonal:
            print(f"  GDAL's vertex {their_points[their_distances.argmax()]} is {theirs_far:.4g} from ours")
        ratio = length(mine) / length(gdal)
        ok = ours_far <= diagonal and theirs_far <= diagonal and abs(ratio - 1) <= 0.02
        failed = failed or not ok
        print(f"level {level}: {len(mine)} / {len(gdal)} lines, farthest vertex ours {ours_far:.4g} "
              f"GDAL's {theirs_far:.4g} (diagonal {diagonal:.4g}), length ratio {ratio:.5f}"
              + ("" if ok else "  FAILED"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
