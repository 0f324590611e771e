#!/usr/bin/python3
"""Compares triangle-network contour lines with gdal_contour's lines of
gdal_grid's linear (Delaunay) interpolation of the same points.

    compare_gdal_tin_contours.py POINTS.csv PLOT.vs6 DECODER INTERVAL

POINTS.csv has a header "x,y,z" and one point a line; PLOT.vs6 holds our
lines, each polyline captioned with its level, line records (isolated
segments) without one; DECODER is tests/plotfile/decode_plot.py. The points
are gridded by gdal_grid -a linear at a fine spacing (1/1000 of the larger
extent) and contoured at multiples of INTERVAL. Every vertex of ours must
lie within one fine cell diagonal of GDAL's line of its level (a line
record: of the nearest level), except within ten cells (1 % of the
extent) of the points' convex hull: there the network has thin border
triangles of nearly collinear points, narrower than GDAL's cells, which
its grid cannot follow and whose split differs between implementations. Prints one line per level; exit status 1 on
a failure.
"""
import json
import math
import os
import subprocess
import sys
import tempfile

import numpy
from scipy.spatial import ConvexHull


def distances_to(points, lines):
    """The distance of each point to the nearest segment of the lines."""
    starts = [l[:-1] for l in lines if len(l) > 1]
    ends = [l[1:] for l in lines if len(l) > 1]
    if not starts:
        return numpy.full(len(points), numpy.inf)
    a, b = numpy.concatenate(starts), numpy.concatenate(ends)
    d = b - a
    dd = numpy.maximum((d * d).sum(axis=1), 1e-300)
    out = numpy.empty(len(points))
    for start in range(0, len(points), 128):
        p = points[start:start + 128]
        t = numpy.clip(((p[:, None, :] - a[None, :, :]) * d[None, :, :]).sum(axis=2) / dd[None, :], 0, 1)
        foot = a[None, :, :] + t[:, :, None] * d[None, :, :]
        out[start:start + 128] = numpy.sqrt(((p[:, None, :] - foot) ** 2).sum(axis=2)).min(axis=1)
    return out


def main(argv):
    csv, plot, decoder, interval = argv[1], argv[2], argv[3], float(argv[4])
    points = numpy.loadtxt(csv, delimiter=",", skiprows=1)
    x0, y0 = points[:, 0].min(), points[:, 1].min()
    x1, y1 = points[:, 0].max(), points[:, 1].max()
    cell = max(x1 - x0, y1 - y0) / 1000.0
    nx, ny = int(math.ceil((x1 - x0) / cell)), int(math.ceil((y1 - y0) / cell))
    with tempfile.TemporaryDirectory() as folder:
        vrt = os.path.join(folder, "points.vrt")
        with open(vrt, "w") as f:
            f.write(f"""<OGRVRTDataSource><OGRVRTLayer name="points">
<SrcDataSource>{csv}</SrcDataSource><SrcLayer>{os.path.splitext(os.path.basename(csv))[0]}</SrcLayer>
<GeometryType>wkbPoint</GeometryType><GeometryField encoding="PointFromColumns" x="x" y="y" z="z"/>
</OGRVRTLayer></OGRVRTDataSource>""")
        tif = os.path.join(folder, "linear.tif")
        subprocess.run(["gdal_grid", "-q", "-a", "linear:nodata=-9999", "-ot", "Float64", "-txe", repr(x0),
                        repr(x0 + nx * cell), "-tye", repr(y0), repr(y0 + ny * cell), "-outsize", str(nx), str(ny),
                        "-l", "points", vrt, tif], check=True)
        out = os.path.join(folder, "gdal.geojson")
        subprocess.run(["gdal_contour", "-q", "-a", "level", "-snodata", "-9999", "-i", repr(interval), "-f",
                        "GeoJSON", tif, out], check=True)
        with open(out) as f:
            data = json.load(f)
    theirs = {}
    for feature in data["features"]:
        level = round(feature["properties"]["level"], 6)
        geometry = feature["geometry"]
        parts = [geometry["coordinates"]] if geometry["type"] == "LineString" else geometry["coordinates"]
        for part in parts:
            theirs.setdefault(level, []).append(numpy.array(part, dtype=float)[:, :2])

    result = subprocess.run(["/usr/bin/python3", decoder, plot], check=True, capture_output=True, text=True)
    ours = {}
    loose = []
    for r in json.loads(result.stdout)["records"]:
        if r.get("kind") == "polyline":
            ours.setdefault(round(float(r["fields"]["caption"]), 6), []).append(numpy.array(r["blob"], dtype=float))
        elif r.get("kind") == "line":
            f = r["fields"]
            loose.append(numpy.array([[f["x1"], f["y1"]], [f["x2"], f["y2"]]]))
    for line in loose:
        best = min(theirs, key=lambda l: distances_to(line, theirs[l]).max())
        ours.setdefault(best, []).append(line)

    hull = ConvexHull(points[:, :2])
    ring = points[numpy.append(hull.vertices, hull.vertices[0])][:, :2]
    limit = cell * math.sqrt(2)
    margin = 10
    failed = False
    if not ours:
        print("no lines of ours")
        return 1
    for level in sorted(ours):
        mine = numpy.concatenate(ours[level])
        inside = distances_to(mine, [ring]) > margin * cell
        far = distances_to(mine[inside], theirs.get(level, [])).max() if inside.any() else 0.0
        ok = far <= limit
        failed = failed or not ok
        print(f"level {level}: {len(ours[level])} lines, {len(mine)} vertices ({(~inside).sum()} at the hull), "
              f"farthest {far:.4g} "
              f"(limit {limit:.4g})" + ("" if ok else "  FAILED"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
