#!/usr/bin/python3
"""Recomputes the borehole paths and down-hole coordinates of a project
database on its own and compares them with what the program stored.

usage: xyz_check.py DATABASE INCREMENT

Reads Location, Orientation, Ouroboros and the twelve down-hole tables
with sqlite3; for every borehole builds its path from the collar, total
depth and survey (vertical, straight or resampled), places every record
and compares X, Y, Z (points) and X1 .. Z2 (intervals), the stored
stations, the path kind and the cleared flag. Prints "OK <n> values" or
one line per difference, and exits 1 when there is any."""

import math
import sqlite3
import sys

TOLERANCE = 1e-9

POINT_TABLES = [("Fracture", "FractureId"), ("Symbol", "SymbolId"), ("Vector", "VectorId"), ("Point", "PointId")]
RANGE_TABLES = [("Aquifer", "AquiferId"), ("Bitmap", "BitmapId"), ("Lithology", "LithId"),
                ("Stratigraphy", "StratId"), ("HydroStratigraphy", "HydroStratId"), ("Pattern", "PatternId"),
                ("WellConstruction", "WellConstructionId"), ("Interval", "IntervalId")]


def step(x, y, z, azimuth, inclination, distance):
    """The point at distance along the direction from (x, y, z)."""
    inc = math.radians(inclination)
    h = distance * math.cos(inc)
    bearing = math.radians(90.0 - azimuth)
    return x + h * math.cos(bearing), y + h * math.sin(bearing), z + distance * math.sin(inc)


def blend(p, dp, q, dq):
    if dp == 0:
        return p
    if dq == 0:
        return q
    w = 1.0 / dp ** 2 + 1.0 / dq ** 2
    if abs(w) <= 1e-7:
        return 0.0
    return (p / dp ** 2 + q / dq ** 2) / w


def wrap_azimuth(a):
    while a > 360.0:
        a -= 360.0
    while a < 0.0:
        a += 360.0
    return a


def survey_direction(survey, depth):
    """Azimuth and inclination at the depth, from the records around it."""
    before = after = None
    for record in survey:
        if record[0] <= depth:
            before = record
        else:
            after = record
            break
    if before is None:
        return after[1], after[2]
    if after is None:
        return before[1], before[2]
    az_before, az_after = before[1], after[1]
    if abs(before[2] + 90.0) <= 1e-7:
        az_before = az_after
    if abs(after[2] + 90.0) <= 1e-7:
        az_after = az_before
    if abs(az_after - az_before) > 180.0:
        if az_before < az_after:
            az_before += 360.0
        else:
            az_after += 360.0
    d_before, d_after = depth - before[0], depth - after[0]
    return (wrap_azimuth(blend(az_before, d_before, az_after, d_after)),
            blend(before[2], d_before, after[2], d_after))


class Path:
    def __init__(self, increment, collar, total_depth, survey):
        self.collar = list(collar)
        self.azimuth, self.inclination = 0.0, -90.0
        for depth, az, inc in survey:
            if abs(depth) <= 1e-7:
                self.azimuth, self.inclination = az, inc
        self.increment = increment
        self.kind = 1 if not survey else 2 if len(survey) == 1 else 3
        self.stations = []
        if self.kind == 3:
            n = max(int(math.trunc(total_depth / increment)) + 1, 1)
            x, y, z = self.collar
            depth = 0.0
            for i in range(n + 1):
                az, inc = survey_direction(survey, depth)
                self.stations.append((x, y, z, depth, az, inc))
                x, y, z = step(x, y, z, az, inc, increment)
                depth += increment

    def position(self, depth):
        x0, y0, z0 = self.collar
        if depth < 0 or self.kind == 2:
            return step(x0, y0, z0, self.azimuth, self.inclination, depth)
        if self.kind == 1:
            return x0, y0, z0 - depth
        last = len(self.stations) - 1
        c = min(int(math.trunc(depth / self.increment)), last)
        s = self.stations[c]
        f = (depth - s[3]) / self.increment
        if abs(f) < 0.001:
            offset = (0.0, 0.0, 0.0)
        elif c < last:
            t = self.stations[c + 1]
            offset = tuple(f * (t[k] - s[k]) for k in range(3))
        else:
            t = self.stations[c - 1]
            offset = tuple(f * (s[k] - t[k]) for k in range(3))
        out = [s[k] + offset[k] for k in range(3)]
        return tuple(0.0 if abs(v) < 1e-6 else v for v in out)


def differs(a, b):
    if a is None or b is None:
        return a is not b
    return abs(a - b) > TOLERANCE


def main():
    database, increment = sys.argv[1], float(sys.argv[2])
    db = sqlite3.connect(database)
    problems, checked = [], 0
    for bh, name, e, n, el, td, flag, kind in db.execute(
            "SELECT BhId, Name, Easting, Northing, Elevation, TotalDepth, NeedXYZCalc, Orientation FROM Location"):
        survey = db.execute("SELECT Depth, Azimuth, Inclination FROM Orientation WHERE BhId = ? ORDER BY Depth",
                            (bh,)).fetchall()
        path = Path(increment, (e or 0.0, n or 0.0, el or 0.0), td or 0.0, survey)
        if flag:
            problems.append("%s: NeedXYZCalc is still set" % name)
        if kind != path.kind:
            problems.append("%s: path kind %s, expected %d" % (name, kind, path.kind))
        stored = db.execute("SELECT X, Y, Z, Depth, Azimuth, Inclination FROM Ouroboros WHERE BhId = ? "
                            "ORDER BY Depth", (bh,)).fetchall()
        if len(stored) != len(path.stations):
            problems.append("%s: %d stations stored, expected %d" % (name, len(stored), len(path.stations)))
        for i, (got, want) in enumerate(zip(stored, path.stations)):
            for k in range(6):
                checked += 1
                if differs(got[k], want[k]):
                    problems.append("%s: station %d field %d %r, expected %r" % (name, i, k, got[k], want[k]))
        for table, key in POINT_TABLES:
            for row in db.execute("SELECT %s, Depth, X, Y, Z FROM [%s] WHERE BhId = ?" % (key, table), (bh,)):
                want = path.position(row[1] if row[1] is not None else 0.0)
                for k, label in enumerate("XYZ"):
                    checked += 1
                    if differs(row[2 + k], want[k]):
                        problems.append("%s %s %d: %s %r, expected %r" % (name, table, row[0], label,
                                                                          row[2 + k], want[k]))
        for table, key in RANGE_TABLES:
            for row in db.execute("SELECT %s, Depth1, Depth2, X1, Y1, Z1, X2, Y2, Z2 FROM [%s] WHERE BhId = ?"
                                  % (key, table), (bh,)):
                for end in range(2):
                    depth = row[1 + end]
                    want = (None, None, None) if depth is None else path.position(depth)
                    for k, label in enumerate("XYZ"):
                        checked += 1
                        got = row[3 + 3 * end + k]
                        if differs(got, want[k]):
                            problems.append("%s %s %d: %s%d %r, expected %r" % (name, table, row[0], label,
                                                                                end + 1, got, want[k]))
    for line in problems[:20]:
        print(line)
    if len(problems) > 20:
        print("... and %d more" % (len(problems) - 20))
    if problems:
        sys.exit(1)
    print("OK %d values" % checked)


if __name__ == "__main__":
    main()
