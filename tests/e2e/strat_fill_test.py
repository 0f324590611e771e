"""OV2006 filling in missing stratigraphy in a command-file run: the
boreholes and units go in through an SQL: block, EXECUTE: STRAT_FILL adds
the missing units as zero-thickness layers, and Python's sqlite3 reads back
what the fill and the recomputation of coordinates that follows it left."""
import os
import sqlite3
import unittest

from ov_run import CommandFileLog, ProgramRun

# Units in G-Value order, younger first.
UNITS = [(1, "A", 1.0), (2, "B", 2.0), (3, "C", 3.0)]
# BhId, name, easting, northing, elevation, total depth: vertical holes.
BOREHOLES = [(1, "H1", 100.0, 200.0, 50.0, 40.0), (2, "H2", 300.0, 400.0, 60.0, 40.0),
             (3, "H3", 500.0, 600.0, 70.0, 40.0)]
LAYERS = [
    (1, 2, 10.0, 20.0),                      # only B
    (2, 2, 0.0, 5.0), (2, 2, 5.0, 8.0),      # B twice
    (3, 1, 20.0, 25.0), (3, 2, 5.0, 15.0),   # A, then B above it
]
# What the fill reports, worked out by hand from the layers above.
EXPECTED_REPORT = [
    "BoreHole: H1",
    '  "A" stratigraphic layer added with depth = 10.',
    '  "C" stratigraphic layer added with depth = 20.',
    "BoreHole: H2",
    '  "A" stratigraphic layer added with depth = 0.',
    '  Duplicate stratigraphic layer "B"',
    '  "C" stratigraphic layer added with depth = 8.',
    "BoreHole: H3",
    '  "C" stratigraphic layer added with depth = 15.',
]


class StratigraphyFill(CommandFileLog, unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.log = os.path.join(self.run_.user_folder, "OV2006_Log.txt")
        self.project = os.path.join(self.run_.home, "runs", "Strat")
        os.makedirs(self.project)
        self.database = os.path.join(self.project, "Strat.sqlite")

    def test_missing_units_are_added_and_placed(self):
        lines = self.run_commands("strat.kcl", [
            "SQL:",
            "INSERT INTO StratType (StratTypeId, Name, [G-Value], ShowInLegend) VALUES %s;"
            % ", ".join("(%d, '%s', %r, 1)" % u for u in UNITS),
            "INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, NeedXYZCalc) VALUES %s;"
            % ", ".join("(%d, '%s', %r, %r, %r, %r, 0)" % b for b in BOREHOLES),
            "INSERT INTO Stratigraphy (BhId, StratTypeId, Depth1, Depth2) VALUES %s;"
            % ", ".join("(%d, %d, %r, %r)" % l for l in LAYERS),
            "SQL-END",
            "EXECUTE: STRAT_FILL"])
        self.assertIn('<<KCL>>Executing "STRAT_FILL" ... ', lines)
        self.assertFalse([line for line in lines if "Error" in line], lines)

        db = sqlite3.connect(self.database)
        try:
            added = db.execute("SELECT L.Name, T.Name, S.Depth1, S.Depth2, S.X1, S.Y1, S.Z1, S.X2, S.Y2, S.Z2 "
                               "FROM Stratigraphy S JOIN Location L ON L.BhId = S.BhId "
                               "JOIN StratType T ON T.StratTypeId = S.StratTypeId "
                               "WHERE S.Depth1 = S.Depth2 ORDER BY L.Name, T.[G-Value]").fetchall()
            flags = db.execute("SELECT Name, NeedXYZCalc FROM Location ORDER BY Name").fetchall()
            layers = db.execute("SELECT COUNT(*) FROM Stratigraphy").fetchone()[0]
        finally:
            db.close()
        self.assertEqual([row[:4] for row in added], [
            ("H1", "A", 10.0, 10.0), ("H1", "C", 20.0, 20.0), ("H2", "A", 0.0, 0.0), ("H2", "C", 8.0, 8.0),
            ("H3", "C", 15.0, 15.0)])
        self.assertEqual(layers, len(LAYERS) + 5)
        # The fill flagged the changed boreholes; the recomputation that
        # follows it placed the new layers and cleared the flags.
        self.assertEqual(flags, [("H1", 0), ("H2", 0), ("H3", 0)])
        collars = {b[1]: b[2:5] for b in BOREHOLES}
        for name, _, depth, _, x1, y1, z1, x2, y2, z2 in added:
            east, north, elevation = collars[name]
            self.assertEqual((x1, y1, x2, y2), (east, north, east, north), name)
            self.assertAlmostEqual(z1, elevation - depth, places=9)
            self.assertAlmostEqual(z2, elevation - depth, places=9)

        with open(os.path.join(self.project, "Untitled.txt"), encoding="utf-8") as f:
            report = f.read().splitlines()
        self.assertEqual(report, EXPECTED_REPORT)

    def test_a_borehole_the_recomputation_cannot_write_fails_the_line(self):
        # H2's layers refuse new coordinates: the fill still runs, the
        # recomputation that follows it tells why and goes on to H3, and
        # the line fails, so that the /HIDE run ends with status 1.
        path = os.path.join(self.project, "locked.kcl")
        lines = ["PROJECT: %s" % self.project, "SQL:",
                 "INSERT INTO StratType (StratTypeId, Name, [G-Value], ShowInLegend) VALUES %s;"
                 % ", ".join("(%d, '%s', %r, 1)" % u for u in UNITS),
                 "INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, NeedXYZCalc) "
                 "VALUES %s;" % ", ".join("(%d, '%s', %r, %r, %r, %r, 0)" % b for b in BOREHOLES),
                 "INSERT INTO Stratigraphy (BhId, StratTypeId, Depth1, Depth2) VALUES %s;"
                 % ", ".join("(%d, %d, %r, %r)" % l for l in LAYERS),
                 "CREATE TRIGGER lock_h2 BEFORE UPDATE OF X1 ON Stratigraphy WHEN NEW.BhId = 2 "
                 "BEGIN SELECT RAISE(ABORT, 'the layers of H2 are locked'); END;",
                 "SQL-END",
                 "EXECUTE: STRAT_FILL",
                 "EXECUTE: LOCATE_HOLE"]
        rc, out, log, failed = self.run_to_halt_file(path, lines)
        self.assertEqual(rc, 1, out)
        line = lines.index("EXECUTE: STRAT_FILL") + 1
        self.assertEqual([l for l in failed if l.startswith("<<KCL>>")],
                         ["<<KCL>>EXECUTE: STRAT_FILL in line %d failed." % line], log)
        self.assertIn("ERROR: the layers of H2 are locked\\r", log)
        # The recomputation went on after H2.
        self.assertIn("Updating XYZ Values for 'H3'.", log)
        db = sqlite3.connect(self.database)
        try:
            flags = db.execute("SELECT Name, NeedXYZCalc FROM Location ORDER BY Name").fetchall()
        finally:
            db.close()
        self.assertEqual(flags, [("H1", 0), ("H2", 1), ("H3", 0)])


if __name__ == "__main__":
    unittest.main()
