"""An unattended run that would pick its lines on the section locator's
map: GRID_FENCE with FENCELOC STYLE 1 in `OV2006 locate.kcl /HIDE` on the
shared fixture project (tests/data/projects/fixture_project.kcl). No map
waits for an answer: the run ends, the log says the stored lines were
used, sqlite3 reads the Fence row the command file stored unchanged, and
configparser reads FENCELOC SNAP and the swath's default back from the
settings file."""
import configparser
import os
import subprocess
import unittest

from grid_map_test import write_grid
from ov_run import CommandFileLog, ProgramRun

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FIXTURE = os.path.join(SOURCE, "tests", "data", "projects", "fixture_project.kcl")


class SectionMapUnattended(CommandFileLog, unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.log = os.path.join(self.run_.user_folder, "OV2006_Log.txt")
        self.runs = os.path.join(self.run_.home, "runs")
        self.project = os.path.join(self.runs, "fixture")
        os.makedirs(self.project)
        self.grid = os.path.join(self.runs, "surface.grd")
        write_grid(self.grid, 0.0, 0.0, 10.0, [[100 + i + j for j in range(5)] for i in range(5)])

    def test_a_batch_run_uses_the_stored_lines_without_a_map(self):
        with open(FIXTURE, newline="") as f:
            fixture = f.read().replace("\r\n", "\n").rstrip("\n").split("\n")
        path = os.path.join(self.runs, "locate.kcl")
        with open(path, "w", newline="") as f:
            f.write("\r\n".join(fixture + [
                "DEFINE: GENERAL 2D_DISPLAY no", "DEFINE: GENERAL 3D_DISPLAY no",
                "DEFINE: GENERAL 3D_OUTPUT " + os.path.join(self.runs, "fence.xml"),
                "DEFINE: FENCELOC STYLE 1", "DEFINE: FENCELOC SHOW_MAP no", "DEFINE: FENCELOC SNAP yes",
                "DEFINE: SURFACE_FENCE GRID_NAME " + self.grid, "DEFINE: PROFILE_MAP INCLUDE no",
                "SQL:", "DELETE FROM Fence;", "INSERT INTO Fence (X1, Y1, X2, Y2) VALUES (0, 5, 40, 5);", "SQL-END",
                "EXECUTE: GRID_FENCE", "EXIT:", ""]))
        self.run_.start(path, "/HIDE")
        self.wait_for_end_of_run()
        rc, out = self.run_.terminate()
        self.assertEqual(rc, 0, out)
        log = self.log_lines()
        self.assertTrue(any("the stored lines are used" in line for line in log), log)

        done = subprocess.run(["sqlite3", os.path.join(self.project, "fixture.sqlite"),
                               "SELECT X1, Y1, X2, Y2 FROM Fence ORDER BY FenceId;"],
                              capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stdout.split(), ["0.0|5.0|40.0|5.0"])

        settings = configparser.ConfigParser(strict=False, interpolation=None)
        settings.optionxform = str
        settings.read(os.path.join(self.run_.user_folder, "MenuSettings.ini"), encoding="utf-8")
        self.assertEqual(settings["FENCELOC"]["SNAP"], "1")
        self.assertEqual(float(settings["LOG_PROFILE"]["CLIP_DISTANCE"]), 10.0)


if __name__ == "__main__":
    unittest.main()
