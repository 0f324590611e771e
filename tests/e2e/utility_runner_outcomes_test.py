"""The utility runners' and the field imports' commands fail their
command-file line when their input is damaged, and a /HIDE run with such
a line ends with status 1: GRID_NORM on a grid file that is no grid,
SOLID_ROUND on a model file cut short and MODPATH_IMP on a pathline file
whose second record is no numbers (each message names the file and its
line), and TUBES with a column option that names no column of the
datasheet. The lines after them still run:
the last TUBES line, whose columns are in range, does not fail."""
import os
import re
import unittest

from ov_run import ProgramRun


class UtilityRunnerOutcomes(unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.folder = os.path.join(self.run_.home, "Damaged")
        os.makedirs(self.folder)

    def test_damaged_input_fails_its_line(self):
        grid = os.path.join(self.folder, "damaged.grd")
        with open(grid, "wb") as f:
            f.write(b"DSBB\x01\x02")
        model = os.path.join(self.folder, "damaged.mod")
        with open(model, "wb") as f:
            f.write(b"\x00\x01\x02\x03")
        pathlines = os.path.join(self.folder, "pathline.txt")
        with open(pathlines, "w", newline="") as f:
            f.write("@ [ MODPATH Version 5 ]\r\n1 10 20 0.1 -3 0 1 2 3 4\r\n2 x 20 0.1 -3 5 1 2 3 4\r\n")
        tubes = ["DEFINE: TUBES %s %d" % (k, v) for k, v in
                 (("X1_COLUMN", 1), ("Y1_COLUMN", 2), ("Z1_COLUMN", 3), ("X2_COLUMN", 4), ("Y2_COLUMN", 5))]
        lines = ["PROJECT: " + self.folder, "DEFINE: GENERAL 2D_DISPLAY F", "DEFINE: GENERAL 3D_DISPLAY F",
                 "DEFINE: GRID_NORMALIZE INPUT_FILE " + grid,
                 "DEFINE: GRID_NORMALIZE OUTPUT_FILE " + os.path.join(self.folder, "normal.grd"),
                 "EXECUTE: GRID_NORM",
                 "DEFINE: SOLID_ROUNDING_FILTER INPUT_FILE " + model,
                 "DEFINE: SOLID_ROUNDING_FILTER OUTPUT_FILE " + os.path.join(self.folder, "round.mod"),
                 "EXECUTE: SOLID_ROUND",
                 "DEFINE: MODPATH_IMPORT INPUT_FILE " + pathlines, "EXECUTE: MODPATH_IMP"] + tubes + ["DEFINE: TUBES Z2_COLUMN 9999", "EXECUTE: TUBES",
                                                    "DEFINE: TUBES Z2_COLUMN 6", "EXECUTE: TUBES"]
        path = os.path.join(self.folder, "damaged.kcl")
        with open(path, "w", newline="") as f:
            f.write("\r\n".join(lines + ["EXIT:", ""]))
        self.run_.start(path, "/HIDE")
        rc, out = self.run_.wait_for_exit(60)
        self.assertEqual(rc, 1, out)
        with open(os.path.join(self.run_.user_folder, "OV2006_Log.txt"), encoding="utf-8", errors="replace") as f:
            log = f.read()
        failed = re.findall(r"EXECUTE: (\S+) in line (\d+) failed\.", log)
        self.assertEqual(failed, [("GRID_NORM", str(lines.index("EXECUTE: GRID_NORM") + 1)),
                                  ("SOLID_ROUND", str(lines.index("EXECUTE: SOLID_ROUND") + 1)),
                                  ("MODPATH_IMP", str(lines.index("EXECUTE: MODPATH_IMP") + 1)),
                                  ("TUBES", str(lines.index("EXECUTE: TUBES") + 1))], log)
        self.assertIn('ERROR: Grid file "%s" ends at line 1' % grid, log)
        self.assertIn('ERROR: Line 1 of solid model file "%s" is not a number' % model, log)
        self.assertIn('ERROR: File "%s", line 3: a pathline record of ten numbers was expected' % pathlines, log)
        self.assertIn("TUBES Z2_COLUMN 9999 is not a data column of the datasheet", log)
        self.assertFalse(os.path.exists(os.path.join(self.folder, "normal.grd")))
        self.assertFalse(os.path.exists(os.path.join(self.folder, "round.mod")))


if __name__ == "__main__":
    unittest.main()
