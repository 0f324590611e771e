"""OV2006 storing project dimensions and scanning the boreholes in
command-file runs: the boreholes go in through SQL: blocks, the stored
ProjectInfo items are read back with Python's sqlite3 and compared with
extents worked out here from the collars and the survey."""
import math
import os
import re
import sqlite3
import subprocess
import sys
import unittest

from ov_run import CommandFileLog, ProgramRun

LONG_REAL = re.compile(r"^[ -]\d\.\d{14}E[+-]\d{4}$")

# Four boreholes: two vertical, one straight hole whose bottom lies east of
# every other borehole, one disabled vertical hole far to the west.
BOREHOLES = [
    # name, easting, northing, elevation, total depth, enabled, orientation
    ("A", 0.0, 0.0, 10.0, 20.0, 1, 1),
    ("B", 50.0, 80.0, 30.0, 5.0, 1, 1),
    ("C", 100.0, 0.0, 50.0, 100.0, 1, 2),
    ("D", -500.0, 20.0, 5.0, 10.0, 0, 1),
]
# The straight hole's one survey row: azimuth (clockwise from north) and
# inclination (from the horizontal, negative down).
STRAIGHT = ("C", 90.0, -30.0)


def expected_extents(enabled_only):
    """The box of the boreholes: a vertical hole spans its collar down to
    elevation - total depth; a straight hole its collar and the point at
    total depth along its azimuth and inclination."""
    points = []
    for name, east, north, elevation, depth, enabled, orientation in BOREHOLES:
        if enabled_only and not enabled:
            continue
        points.append((east, north, elevation))
        if orientation == 1:
            points.append((east, north, elevation - depth))
        else:
            _, azimuth, inclination = STRAIGHT
            a, i = math.radians(azimuth), math.radians(inclination)
            points.append((east + depth * math.cos(i) * math.sin(a),
                           north + depth * math.cos(i) * math.cos(a),
                           elevation + depth * math.sin(i)))
    return ([min(p[k] for p in points) for k in range(3)], [max(p[k] for p in points) for k in range(3)])


XYZ_CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "boreholedb", "xyz_check.py")

# Five boreholes for the recomputation: vertical, one survey record at the
# collar (a straight hole), one below it (still vertical), deviated with
# twelve survey stations, and a disabled one nearest to the point that
# LOCATE_HOLE is asked about.
PATH_BOREHOLES = [
    # BhId, name, easting, northing, elevation, total depth, enabled
    (1, "V", 1000.0, 2000.0, 300.0, 50.0, 1),
    (2, "S0", 1500.0, 2500.0, 320.0, 40.0, 1),
    (3, "S20", 1200.0, 2100.0, 310.0, 60.0, 1),
    (4, "D12", 800.0, 1800.0, 290.0, 115.0, 1),
    (5, "OFF", 1490.0, 2490.0, 330.0, 30.0, 0),
]
PATH_SURVEY = [(2, 0.0, 135.0, -60.0), (3, 20.0, 45.0, -30.0)] + [
    # Depth 0 to 110 by 10, turning through north and steepening.
    (4, 10.0 * k, (330.0 + 15.0 * k) % 360.0, -85.0 + 2.5 * k) for k in range(12)]


class BoreholeDimensions(CommandFileLog, unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.log = os.path.join(self.run_.user_folder, "OV2006_Log.txt")
        self.project = os.path.join(self.run_.home, "runs", "Field")
        os.makedirs(self.project)
        self.database = os.path.join(self.project, "Field.sqlite")

    def dimensions(self):
        db = sqlite3.connect(self.database)
        try:
            rows = db.execute("SELECT Item, Value FROM ProjectInfo WHERE Category = 'Dimensions'").fetchall()
        finally:
            db.close()
        items = dict(rows)
        self.assertEqual(len(rows), len(items), "one row per item")
        return items

    def add_boreholes(self):
        values = ", ".join("('%s', %r, %r, %r, %r, %d, %d)" % b for b in BOREHOLES)
        return ["SQL:",
                "INSERT INTO Location (Name, Easting, Northing, Elevation, TotalDepth, Enabled, Orientation) "
                "VALUES %s;" % values,
                "INSERT INTO Orientation (BhId, Depth, Azimuth, Inclination) SELECT BhId, 0, %r, %r FROM Location "
                "WHERE Name = '%s';" % (STRAIGHT[1], STRAIGHT[2], STRAIGHT[0]),
                "SQL-END"]

    def test_scan_all_recomputes_every_flagged_coordinate(self):
        rows = ["SQL:",
                "INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled, NeedXYZCalc) "
                "VALUES %s;" % ", ".join("(%d, '%s', %r, %r, %r, %r, %d, 1)" % b for b in PATH_BOREHOLES),
                "INSERT INTO Orientation (BhId, Depth, Azimuth, Inclination) VALUES %s;"
                % ", ".join("(%d, %r, %r, %r)" % r for r in PATH_SURVEY),
                "INSERT INTO LithType (LithTypeId, Name) VALUES (1, 'Sand');",
                "INSERT INTO IntervalType (IntervalTypeId, Name) VALUES (1, 'Moisture');",
                "INSERT INTO PointType (PointTypeId, Name) VALUES (1, 'Blows');",
                # Down-hole rows above the collar, at it, between stations
                # and past the total depth.
                "INSERT INTO Lithology (BhId, LithTypeId, Depth1, Depth2) SELECT BhId, 1, a, b FROM Location, "
                "(SELECT -3.0 AS a, "
                "2.0 AS b UNION ALL SELECT 0, 7.3 UNION ALL SELECT 21.7, 44.1 UNION ALL SELECT 95, 131);",
                "INSERT INTO Interval (BhId, IntervalTypeId, Depth1, Depth2) SELECT BhId, 1, a, b FROM Location, "
                "(SELECT 1.1 AS a, 9.9 AS b UNION ALL SELECT 33.3, 66.6);",
                "INSERT INTO Point (BhId, PointTypeId, Depth) SELECT BhId, 1, d FROM Location, (SELECT -2.0 AS d UNION ALL SELECT 0 "
                "UNION ALL SELECT 12.5 UNION ALL SELECT 49.99 UNION ALL SELECT 114.2 UNION ALL SELECT 140);",
                "SQL-END"]
        lines = self.run_commands("paths.kcl", rows + [
            "DEFINE: LOG_OPS AUTOMATIC_RESOLUTION F", "DEFINE: LOG_OPS RESOLUTION 2", "EXECUTE: SCAN_ALL"])
        self.assertIn('<<KCL>>Executing "SCAN_ALL" ... ', lines)
        self.assertFalse([line for line in lines if "Error" in line], lines)
        check = subprocess.run([sys.executable, XYZ_CHECK, self.database, "2"], capture_output=True, text=True)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
        self.assertTrue(check.stdout.startswith("OK "), check.stdout)
        db = sqlite3.connect(self.database)
        try:
            kinds = dict(db.execute("SELECT Name, Orientation FROM Location"))
            stations = db.execute("SELECT COUNT(*) FROM Ouroboros WHERE BhId = 4").fetchone()[0]
        finally:
            db.close()
        self.assertEqual(kinds, {"V": 1, "S0": 2, "S20": 2, "D12": 3, "OFF": 1})
        # 115 m by 2 m: 57 whole steps, one station more, and the collar.
        self.assertEqual(stations, 59)

        # The nearest borehole to (1491, 2491) is the disabled one: the
        # list moves to S0, the nearest enabled one, without a complaint.
        lines = self.run_commands("locate.kcl", ["DEFINE: LOCATE_BOREHOLE EASTING 1491",
                                                 "DEFINE: LOCATE_BOREHOLE NORTHING 2491", "EXECUTE: LOCATE_HOLE"])
        self.assertIn('<<KCL>>Executing "LOCATE_HOLE" ... ', lines)
        self.assertFalse([line for line in lines if "Error" in line], lines)

    def test_dimensions_come_back_from_project_info_in_the_long_real_form(self):
        lines = self.run_commands("dims.kcl", ["DIMENSIONS: -10 190 10 0 300 25"])
        self.assertFalse([line for line in lines if "Error" in line], lines)
        self.assertEqual(self.dimensions(), {
            "Xmin": "-1.00000000000000E+0001", "Xmax": " 1.90000000000000E+0002",
            "Xspacing": " 1.00000000000000E+0001", "Xnodes": "21",
            "Ymin": " 0.00000000000000E+0000", "Ymax": " 3.00000000000000E+0002",
            "Yspacing": " 2.50000000000000E+0001", "Ynodes": "13",
            # Z is not changed by the command: the defaults of a new project.
            "Zmin": " 0.00000000000000E+0000", "Zmax": " 1.00000000000000E+0002",
            "Zspacing": " 1.00000000000000E+0001", "Znodes": "11",
        })

    def test_scans_give_the_extents_of_all_or_the_enabled_boreholes(self):
        # Fixed node counts and no cleaning: the scan keeps the extents as
        # they are.
        settings = ["DEFINE: GENERAL CLEAN_DATA 0", "DEFINE: GENERAL AVERAGE_DISTANCE 0",
                    "DEFINE: GENERAL X_RESOLUTION 11", "DEFINE: GENERAL Y_RESOLUTION 11",
                    "DEFINE: GENERAL V_RESOLUTION 11"]
        self.run_commands("boreholes.kcl", self.add_boreholes())
        for command, enabled_only in (("SCAN_ALL", False), ("SCAN_ENABLED", True)):
            with self.subTest(command):
                lines = self.run_commands(command + ".kcl", settings + ["EXECUTE: " + command])
                self.assertIn('<<KCL>>Executing "%s" ... ' % command, lines)
                self.assertFalse([line for line in lines if "Error" in line], lines)
                items = self.dimensions()
                low, high = expected_extents(enabled_only)
                for axis, k in (("X", 0), ("Y", 1), ("Z", 2)):
                    for item, want in ((axis + "min", low[k]), (axis + "max", high[k])):
                        self.assertRegex(items[item], LONG_REAL, item)
                        self.assertAlmostEqual(float(items[item]), want, delta=1e-9 * max(1.0, abs(want)),
                                               msg=item)
                self.assertEqual(items["Xnodes"], "11")
                self.assertAlmostEqual(float(items["Xspacing"]), (high[0] - low[0]) / 10, delta=1e-9)
        # The straight hole's bottom, east of the others, is the largest X.
        self.assertAlmostEqual(expected_extents(True)[1][0], 100 + 100 * math.cos(math.radians(30)))


if __name__ == "__main__":
    unittest.main()
