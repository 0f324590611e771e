"""OV2006 backing up a project and writing a borehole summary in a
command-file run: the boreholes go in through an SQL: block, BACKUP: writes
the first numbered backup into the project's Backup folder, which Python's
sqlite3 opens and checks, and EXECUTE: BH_SUMMARY writes the summary of the
current borehole into the project folder."""
import os
import sqlite3
import unittest

from ov_run import CommandFileLog, ProgramRun

BOREHOLES = [(1, "Alpha", 100.0, 200.0, 50.0, 40.0), (2, "Bravo", 300.0, 400.0, 60.0, 25.0)]


class ProjectMaintenance(CommandFileLog, unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.log = os.path.join(self.run_.user_folder, "OV2006_Log.txt")
        self.project = os.path.join(self.run_.home, "runs", "Maint")
        os.makedirs(self.project)

    def test_backup_and_summary(self):
        lines = self.run_commands("maint.kcl", [
            "SQL:",
            "INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, NeedXYZCalc) VALUES %s;"
            % ", ".join("(%d, '%s', %r, %r, %r, %r, 0)" % b for b in BOREHOLES),
            "SQL-END",
            "BACKUP:",
            "EXECUTE: BH_SUMMARY"])
        self.assertFalse([line for line in lines if "not available" in line], lines)

        backup = os.path.join(self.project, "Backup", "Maint000.sqlite")
        self.assertTrue(os.path.exists(backup), lines)
        db = sqlite3.connect("file:%s?mode=ro" % backup, uri=True)
        try:
            self.assertEqual(db.execute("PRAGMA integrity_check").fetchone()[0], "ok")
            rows = db.execute("SELECT Name, TotalDepth FROM Location ORDER BY BhId").fetchall()
        finally:
            db.close()
        self.assertEqual(rows, [("Alpha", 40.0), ("Bravo", 25.0)])

        summary = os.path.join(self.project, "Untitled.Txt")
        self.assertTrue(os.path.exists(summary), lines)
        with open(summary, encoding="utf-8") as f:
            text = f.read()
        self.assertIn("Alpha", text)
        self.assertNotIn("Bravo", text)


if __name__ == "__main__":
    unittest.main()
