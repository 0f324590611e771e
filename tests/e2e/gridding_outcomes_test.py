"""A gridding statistics command given a damaged grid fails its command-file
line with the file and the line where the grid ends named, and a /HIDE run
with such a line ends with status 1, while the lines after it still run:
GRID_STATS, GRID_HIST and FABRIC_ANALYSIS on a grid file that holds text of
no grid format, and GRID_KGRAM on a grid that does not exist. No report of
an empty grid is written. A GRID_STATS line on a sound grid after them
writes its report, and the same run without the bad lines ends with
status 0."""
import os
import unittest

from grid_tool_outcomes_test import GridLinesRun


class GriddingOutcomes(GridLinesRun, unittest.TestCase):
    def setUp(self):
        super().setUp()
        self.report = self.path("Untitled.Txt")

    def good_lines(self):
        return ["DEFINE: GRID_STATS INPUT_FILE " + self.good, "DEFINE: GRID_STATS COMPUTE_DEVIATION F",
                "DEFINE: GRID_STATS DIRECTIONAL_ANALYSES F", "EXECUTE: GRID_STATS"]

    def test_damaged_grids_fail_their_lines_and_the_run_goes_on(self):
        damaged = self.damaged_grid()
        missing = self.path("missing.grd")
        bad = ["DEFINE: GRID_STATS INPUT_FILE " + damaged, "DEFINE: GRID_STATS COMPUTE_DEVIATION T",
               "DEFINE: GRID_STATS DIRECTIONAL_ANALYSES F", "EXECUTE: GRID_STATS",
               "DEFINE: GRID_HISTOGRAM INPUT_FILE " + damaged, "DEFINE: GRID_HISTOGRAM DATA_TYPE 1",
               "EXECUTE: GRID_HIST",
               "DEFINE: FABRIC_ANALYSIS INPUT_GRID " + damaged, "EXECUTE: FABRIC_ANALYSIS",
               "DEFINE: KGRAM GRID_NAME " + missing, "EXECUTE: GRID_KGRAM"]
        rc, out, log, first = self.run_lines(bad)
        self.assertEqual(rc, 1, out)
        self.assertFalse(os.path.exists(self.report), log)

        def failed(command):
            return self.failed_line(command, bad, first)

        def logged(text):
            return any(text in line for line in log)

        def error_naming(name):
            return self.errors_naming(log, name)

        # The grid reader names the file and the line where it ends, once
        # for each command that read it.
        self.assertEqual(len([line for line in error_naming(damaged) if "line 2" in line]), 3, log)
        self.assertEqual(len(error_naming(missing)), 1, log)
        for command in ("GRID_STATS", "GRID_HIST", "FABRIC_ANALYSIS", "GRID_KGRAM"):
            self.assertTrue(logged(failed(command)), log)

        # A sound grid after them is reported on, and its line does not fail.
        rc, out, log, first = self.run_lines(bad + self.good_lines())
        self.assertEqual(rc, 1, out)
        self.assertTrue(os.path.getsize(self.report) > 0)
        self.assertFalse([line for line in log if "line %d failed." % (first + len(bad) + 3) in line], log)

    def test_the_good_lines_alone_end_the_run_with_status_0(self):
        rc, out, log, _ = self.run_lines(self.good_lines())
        self.assertEqual(rc, 0, out)
        self.assertEqual([line for line in log if " failed." in line], [])
        with open(self.report, encoding="utf-8") as f:
            self.assertIn("      Total Nodes ............................ 4", f.read())


if __name__ == "__main__":
    unittest.main()
