"""A grid command given a damaged grid fails its command-file line with the
file (and the line where it ends) named, and a /HIDE run with such a line ends with status 1, while the
lines after it still run: GRID_SLOPE on a grid file that holds text of no
grid format, DRAINAGE_GRID and GRID_MORPH on a grid file that does not
exist. A GRID_ABSOLUTE line after them writes its grid, and the same run
without the bad lines ends with status 0."""
import os
import unittest

from grid_map_test import write_grid
from ov_run import ProgramRun


class GridLinesRun:
    """A test case's run of command-file lines on the grids of a folder of
    its own: a sound 2 x 2 grid (self.good), a damaged one, and the line
    numbers of the lines that fail."""

    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.folder = os.path.join(self.run_.home, "grids")
        os.makedirs(self.folder)
        self.good = self.path("good.grd")
        write_grid(self.good, 0, 0, 10, [[1.0, -2.0], [3.0, -4.0]])

    def path(self, name):
        return os.path.join(self.folder, name)

    def damaged_grid(self):
        """A grid file of text that no grid format reads; its reader gives
        up at line 2."""
        damaged = self.path("damaged.grd")
        with open(damaged, "w") as f:
            f.write("this is no grid\n1 2 3\n")
        return damaged

    def run_lines(self, lines):
        """Runs the lines under a head of its own: the exit code, the output,
        the log's lines and the number of the first of the lines."""
        head = ["PROJECT: " + self.folder, "DEFINE: GENERAL 2D_DISPLAY F", "DEFINE: GENERAL 3D_DISPLAY F",
                "DEFINE: GRIDMAP CREATE_DIAGRAM F"]
        rc, out, log = self.run_.run_command_file(self.path("grids.kcl"), "\n".join(head + lines + ["EXIT:", ""]),
                                                  timeout=90)
        return rc, out, log.splitlines(), len(head) + 1

    @staticmethod
    def failed_line(command, lines, first):
        """The log line of the failed EXECUTE: of command among lines."""
        return "<<KCL>>EXECUTE: %s in line %d failed." % (command, first + lines.index("EXECUTE: " + command))

    @staticmethod
    def errors_naming(log, name):
        return [line for line in log if "ERROR: " in line and name in line]


class GridToolOutcomes(GridLinesRun, unittest.TestCase):
    def good_lines(self):
        return ["DEFINE: GRID_ABSOLUTE INPUT_FILE " + self.good,
                "DEFINE: GRID_ABSOLUTE OUTPUT_FILE " + self.path("absolute.grd"), "EXECUTE: GRID_ABSOLUTE"]

    def test_damaged_grids_fail_their_lines_and_the_run_goes_on(self):
        damaged = self.damaged_grid()
        missing = self.path("missing.grd")
        bad = ["DEFINE: SLOPE_ASPECT INPUT_FILE " + damaged,
               "DEFINE: SLOPE_ASPECT SLOPE_GRID " + self.path("slope.grd"),
               "DEFINE: SLOPE_ASPECT ASPECT_GRID " + self.path("aspect.grd"),
               "EXECUTE: GRID_SLOPE",
               "DEFINE: DRAINVOL INPUT_GRID " + missing,
               "DEFINE: DRAINVOL OUTPUT_GRID " + self.path("drainage.grd"),
               "EXECUTE: DRAINAGE_GRID",
               "DEFINE: GRID_MORPH INITIAL_GRID " + missing,
               "DEFINE: GRID_MORPH FINAL_GRID " + self.good,
               "EXECUTE: GRID_MORPH"]
        rc, out, log, first = self.run_lines(bad + self.good_lines())
        self.assertEqual(rc, 1, out)

        def failed(command):
            return self.failed_line(command, bad, first)

        def logged(text):
            return any(text in line for line in log)

        def error_naming(name):
            return self.errors_naming(log, name)

        # The grid reader names the file and the line where it ends.
        self.assertTrue([line for line in error_naming(damaged) if "line 2" in line], log)
        self.assertTrue(logged(failed("GRID_SLOPE")), log)
        self.assertFalse(os.path.exists(self.path("slope.grd")))
        self.assertEqual(len(error_naming(missing)), 2, log)
        self.assertTrue(logged(failed("DRAINAGE_GRID")), log)
        self.assertTrue(logged(failed("GRID_MORPH")), log)
        self.assertFalse(os.path.exists(self.path("drainage.grd")))
        # The line after them ran, and did not fail.
        self.assertTrue(os.path.getsize(self.path("absolute.grd")) > 0)
        self.assertFalse([line for line in log if "EXECUTE: GRID_ABSOLUTE" in line and " failed." in line], log)

    def test_the_good_lines_alone_end_the_run_with_status_0(self):
        rc, out, log, _ = self.run_lines(self.good_lines())
        self.assertEqual(rc, 0, out)
        self.assertEqual([line for line in log if " failed." in line], [])
        self.assertTrue(os.path.getsize(self.path("absolute.grd")) > 0)


if __name__ == "__main__":
    unittest.main()
