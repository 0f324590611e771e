"""A hydrology or survey command that is given a damaged input fails its
command-file line, names what it could not use, and makes a /HIDE run end
with status 1, while the lines after it still run: HYDROGRAPH on a
datasheet whose second date is no date (the message names the row),
TIME_MERGE with a fix file and SPOT_POINTS with a land-grid table that
do not exist (each message names the file), and SECTION_MAP, which finds
no section to draw in that table. A QU2TXT line after them writes its
file and does not fail."""
import os
import unittest

from ov_run import CommandFileLog, ProgramRun


class HydrosurveyOutcomes(CommandFileLog, unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.log = os.path.join(self.run_.user_folder, "OV2006_Log.txt")
        self.project = os.path.join(self.run_.home, "water")
        os.makedirs(self.project)

    def path(self, name):
        return os.path.join(self.project, name)

    def test_damaged_inputs_fail_their_lines_and_the_run_goes_on(self):
        with open(self.path("levels.atd"), "w", newline="") as f:
            f.write("2020-01-01\t10\r\n31.31.2020\t12\r\n2020-01-03\t11\r\n")
        fixes = self.path("no such fixes.txt")
        table = self.path("no such land grid.tab")
        exported = self.path("levels.txt")
        head = ["PROJECT: " + self.project, "DEFINE: GENERAL 2D_DISPLAY F", "DEFINE: GENERAL 3D_DISPLAY F",
                "DATASHEET: " + self.path("levels.atd")]
        bad = ["DEFINE: HYDROGRAPH DATE_COLUMN 1", "DEFINE: HYDROGRAPH D1_COLUMN 2", "DEFINE: HYDROGRAPH D2_COLUMN 2",
               "DEFINE: GENERAL 2D_OUTPUT " + self.path("levels.vs6"), "EXECUTE: HYDROGRAPH",
               "DEFINE: TIME_MERGE TIME_COORD_FILE " + fixes, "EXECUTE: TIME_MERGE",
               "DEFINE: TABLES LAND_GRID_TABLE " + table, "EXECUTE: SPOT_POINTS",
               "DEFINE: GENERAL 2D_OUTPUT " + self.path("land.vs6"), "EXECUTE: SECTION_MAP"]
        good = ["DEFINE: QU2TXT OUTPUT_FILE " + exported, "DEFINE: QU2TXT DELIMITER 3",
                "DEFINE: QU2TXT EXPORT_TITLES no", "DEFINE: QU2TXT REMOVE_COMMAS no", "DEFINE: QU2TXT EDIT_FILE no",
                "EXECUTE: QU2TXT"]
        lines = head + bad + good + ["EXIT:", ""]
        path = self.path("run.kcl")
        with open(path, "w", newline="") as f:
            f.write("\r\n".join(lines))
        self.run_.start(path, "/HIDE")
        rc, out = self.run_.wait_for_exit(120)
        self.assertEqual(rc, 1, out)
        log = self.log_lines()

        def failed(command):
            return "<<KCL>>EXECUTE: %s in line %d failed." % (command, lines.index("EXECUTE: " + command) + 1)

        self.assertIn("ERROR: Row 2: '31.31.2020' is not a valid date and time. The hydrograph is not drawn.", log)
        self.assertIn(failed("HYDROGRAPH"), log)
        self.assertFalse(os.path.exists(self.path("levels.vs6")), "no unfinished plot")
        self.assertIn('ERROR: Unable to open the position file "%s".' % fixes, log)
        self.assertIn(failed("TIME_MERGE"), log)
        self.assertIn('ERROR: Unable to open the land-grid table "%s".' % table, log)
        self.assertIn(failed("SPOT_POINTS"), log)
        self.assertIn("The land-grid table holds no section to draw.", log)
        self.assertIn(failed("SECTION_MAP"), log)
        self.assertFalse(os.path.exists(self.path("land.vs6")))
        # The line after them ran, and did not fail.
        self.assertTrue(os.path.getsize(exported) > 0)
        self.assertEqual([line for line in log if " failed." in line],
                         [failed("HYDROGRAPH"), failed("TIME_MERGE"), failed("SPOT_POINTS"), failed("SECTION_MAP")])


if __name__ == "__main__":
    unittest.main()
