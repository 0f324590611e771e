"""OV2006 storing project dimensions and scanning the boreholes in
command-file runs: the boreholes go in through SQL: blocks, the stored
ProjectInfo items are read back with Python's sqlite3 and compared with
extents worked out here from the collars and the survey."""
import math
import os
import re
import sqlite3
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


class BoreholeDimensions(CommandFileLog, unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.log = os.path.join(self.run_.user_folder, "OV2006_Log.txt")
        self.project = os.path.join(self.run_.home, "runs", "Field")
        os.makedirs(self.project)
        self.database = os.path.join(self.project, "Field.sqlite")

    def run_commands(self, name, lines):
        if os.path.exists(self.log):
            os.remove(self.log)
        path = os.path.join(self.project, name)
        with open(path, "w", newline="") as f:
            f.write("\r\n".join(["PROJECT: %s" % self.project] + lines + ["EXIT:", ""]))
        self.run_.start(path, "/HIDE")
        self.wait_for_end_of_run()
        rc, out = self.run_.terminate()
        self.assertEqual(rc, 0, out)
        return self.log_lines()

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
