"""OV2006 writing control points as text files in command-file runs: the
boreholes, lithology and stratigraphy go in through SQL: blocks, then
LITH_2_TEXT and STRAT2ASCII write their files, which are read here and
compared with positions worked out from the collars and the survey."""
import math
import os
import unittest

from ov_run import CommandFileLog, ProgramRun

# name, easting, northing, elevation, total depth, enabled, orientation
BOREHOLES = [
    ("A", 100.0, 200.0, 50.0, 30.0, 1, 1),
    ("B", 300.0, 100.0, 30.0, 40.0, 1, 2),
    ("C", 0.0, 0.0, 0.0, 10.0, 0, 1),
]
# B runs east (azimuth 90) 30 degrees below the horizontal.
DIP = math.radians(30.0)
# Lithology rows: borehole, G-Value, depth 1, depth 2.
LITHOLOGY = [("A", 4, 0.0, 10.0), ("A", 7, 10.0, 20.0), ("B", 7, 0.0, 20.0), ("C", 4, 0.0, 10.0)]
# Stratigraphy rows of the unit Till: borehole, depth 1, depth 2.
TILL = [("A", 5.0, 12.5), ("B", 0.0, 20.0), ("C", 1.0, 2.0)]


def position(name, depth):
    hole = next(b for b in BOREHOLES if b[0] == name)
    if hole[6] == 1:
        return hole[1], hole[2], hole[3] - depth
    return hole[1] + depth * math.cos(DIP), hole[2], hole[3] - depth * math.sin(DIP)


def enabled(name):
    return next(b for b in BOREHOLES if b[0] == name)[5] == 1


class PointExports(CommandFileLog, unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.log = os.path.join(self.run_.user_folder, "OV2006_Log.txt")
        self.project = os.path.join(self.run_.home, "runs", "Points")
        os.makedirs(self.project)

    def data(self):
        holes = ", ".join("(%d, '%s', %r, %r, %r, %r, %d, %d)" % ((n + 1,) + b) for n, b in enumerate(BOREHOLES))
        ids = {b[0]: n + 1 for n, b in enumerate(BOREHOLES)}
        lith = ", ".join("(%d, %d, %r, %r)" % (ids[h], 1 if g == 4 else 2, d1, d2) for h, g, d1, d2 in LITHOLOGY)
        till = ", ".join("(%d, 5, %r, %r)" % (ids[h], d1, d2) for h, d1, d2 in TILL)
        return ["SQL:",
                "INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled, Orientation) "
                "VALUES %s;" % holes,
                "INSERT INTO Orientation (BhId, Depth, Azimuth, Inclination) VALUES (2, 0, 90, -30);",
                "INSERT INTO LithType (LithTypeId, Name, [G-Value]) VALUES (1, 'Sand', 4), (2, 'Clay', 7);",
                "INSERT INTO Lithology (BhId, LithTypeId, Depth1, Depth2) VALUES %s;" % lith,
                "INSERT INTO StratType (StratTypeId, Name, [G-Value]) VALUES (5, 'Till', 1);",
                "INSERT INTO Stratigraphy (BhId, StratTypeId, Depth1, Depth2) VALUES %s;" % till,
                "SQL-END"]

    def read_points(self, file):
        with open(file, "rb") as f:
            text = f.read().decode("ascii")
        self.assertTrue(text.endswith("\r\n"), text)
        lines = text.split("\r\n")[:-1]
        for line in lines:
            self.assertNotIn(",", line)
            self.assertNotIn(" ", line)
        return [[float(v) for v in line.split("\t")] for line in lines], lines

    def test_lithology_and_stratigraphy_points(self):
        lith_file = os.path.join(self.project, "lith.txt")
        till_file = os.path.join(self.project, "till.txt")
        lines = self.run_commands("points.kcl", self.data() + [
            "DEFINE: LOG_OPS AUTOMATIC_RESOLUTION F", "DEFINE: LOG_OPS RESOLUTION 1",
            "DEFINE: LITH_EXPORT REGULAR_INTERVALS F", "DEFINE: LITH_EXPORT DECIMALS 3",
            "DEFINE: LITH_EXPORT OUTPUT_FILE %s" % lith_file, "DEFINE: LITH_EXPORT EDIT_FILE F",
            "EXECUTE: LITH_2_TEXT",
            "DEFINE: STRAT2ASCII TARGET 5", "DEFINE: STRAT2ASCII DATA_TYPE 3", "DEFINE: STRAT2ASCII DECIMALS 2",
            "DEFINE: STRAT2ASCII REPORT_NAME %s" % till_file, "DEFINE: STRAT2ASCII VIEW_IN_EDITOR F",
            "EXECUTE: STRAT2ASCII"])
        self.assertIn('<<KCL>>Executing "LITH_2_TEXT" ... ', lines)
        self.assertIn('<<KCL>>Executing "STRAT2ASCII" ... ', lines)
        self.assertFalse([line for line in lines if "Error" in line or "not available" in line], lines)

        points, texts = self.read_points(lith_file)
        # Enabled holes in name order, each interval at its mid-depth.
        want = [position(h, (d1 + d2) / 2) + (g,) for h, g, d1, d2 in sorted(LITHOLOGY, key=lambda r: r[0])
                if enabled(h)]
        self.assertEqual(len(points), len(want))
        for got, expected in zip(points, want):
            for a, b in zip(got, expected):
                self.assertAlmostEqual(a, b, delta=0.0005)
        self.assertTrue(all(len(v.split(".")[1]) == 3 for v in texts[0].split("\t")), texts[0])

        points, _ = self.read_points(till_file)
        # The elevation of each enabled occurrence's base.
        want = [position(h, d2) for h, d1, d2 in TILL if enabled(h)]
        self.assertEqual(len(points), len(want))
        for got, expected in zip(points, want):
            for a, b in zip(got, expected):
                self.assertAlmostEqual(a, b, delta=0.005)

    def test_a_file_that_cannot_be_written_fails_its_line(self):
        """LITH_2_TEXT and STRAT2ASCII into a folder that is not there write
        nothing: the error names the file, each command's line counts as
        failed (it used to count as done), the later line still runs, and
        HALT: ends the program with status 1."""
        missing = os.path.join(self.project, "no such folder", "lith.txt")
        till_file = os.path.join(self.project, "till.txt")
        body = self.data() + [
            "DEFINE: LITH_EXPORT REGULAR_INTERVALS F", "DEFINE: LITH_EXPORT OUTPUT_FILE %s" % missing,
            "DEFINE: LITH_EXPORT EDIT_FILE F", "EXECUTE: LITH_2_TEXT",
            "DEFINE: STRAT2ASCII TARGET 5", "DEFINE: STRAT2ASCII DATA_TYPE 3",
            "DEFINE: STRAT2ASCII REPORT_NAME %s" % missing, "DEFINE: STRAT2ASCII VIEW_IN_EDITOR F",
            "EXECUTE: STRAT2ASCII",
            "DEFINE: STRAT2ASCII REPORT_NAME %s" % till_file, "EXECUTE: STRAT2ASCII"]
        lines = ["PROJECT: %s" % self.project] + body
        rc, out, log, failed = self.run_to_halt_file(os.path.join(self.project, "halt.kcl"), lines)
        self.assertEqual(rc, 1, out)
        self.assertTrue(any(missing in l and "Unable to create" in l for l in log), log)
        lith_line = 1 + lines.index("EXECUTE: LITH_2_TEXT")
        strat_line = 1 + lines.index("EXECUTE: STRAT2ASCII")
        self.assertEqual(failed,
                         ["<<KCL>>EXECUTE: LITH_2_TEXT in line %d failed." % lith_line,
                          "<<KCL>>EXECUTE: STRAT2ASCII in line %d failed." % strat_line])
        self.assertFalse(os.path.exists(os.path.dirname(missing)))
        self.assertTrue(os.path.exists(till_file), log)

    def test_aquifer_points_and_idata_between_grids_fail_their_lines(self):
        """AQ_EXPORT into a folder that is not there writes nothing, and
        EXTRACT_IDATA with an upper grid that is not there fills no rows:
        each error names its file, each command's line counts as failed
        (they used to count as done), the later line still runs, and HALT:
        ends the program with status 1."""
        missing = os.path.join(self.project, "no such folder", "water.txt")
        grid = os.path.join(self.project, "no such upper.grd")
        till_file = os.path.join(self.project, "till.txt")
        body = self.data() + [
            "DEFINE: AQ_EXPORT METHOD 1", "DEFINE: AQ_EXPORT FILE_NAME %s" % missing,
            "DEFINE: AQ_EXPORT EDIT_FILE F", "EXECUTE: AQ_EXPORT",
            "DEFINE: EXTRACT_IDATA TRACK 1", "DEFINE: EXTRACT_IDATA UPPER_SURFACE_GRID %s" % grid,
            "DEFINE: EXTRACT_IDATA LOWER_SURFACE_GRID %s" % grid, "EXECUTE: EXTRACT_IDATA",
            "DEFINE: STRAT2ASCII TARGET 5", "DEFINE: STRAT2ASCII DATA_TYPE 3",
            "DEFINE: STRAT2ASCII REPORT_NAME %s" % till_file, "DEFINE: STRAT2ASCII VIEW_IN_EDITOR F",
            "EXECUTE: STRAT2ASCII"]
        lines = ["PROJECT: %s" % self.project] + body
        rc, out, log, failed = self.run_to_halt_file(os.path.join(self.project, "halt.kcl"), lines)
        self.assertEqual(rc, 1, out)
        self.assertTrue(any(missing in l and "Unable to create" in l for l in log), log)
        self.assertTrue(any(grid in l for l in log if "Error" in l or "ERROR" in l), log)
        self.assertEqual(failed,
                         ["<<KCL>>EXECUTE: AQ_EXPORT in line %d failed." % (1 + lines.index("EXECUTE: AQ_EXPORT")),
                          "<<KCL>>EXECUTE: EXTRACT_IDATA in line %d failed." % (
                              1 + lines.index("EXECUTE: EXTRACT_IDATA"))])
        self.assertFalse(os.path.exists(os.path.dirname(missing)))
        self.assertTrue(os.path.exists(till_file), log)


if __name__ == "__main__":
    unittest.main()
