"""A command-file line whose program fails on bad input is counted as
failed, and a /HIDE run with such a line ends with status 1, while the
lines after it still run: AQ_PLAN with an AQ_DATES TARGET that is no date
(the message names the value), FRAC2TXT into a folder that does not exist
and LITH_2_IDATA with a lithology value table that does not exist (each
message names the file), on the shared fixture project. A FRAC2TXT line
after them writes its file, and the same run without the three bad lines
ends with status 0. A diagram program whose boreholes' new coordinates
cannot be stored fails before it draws."""
import os
import unittest

from ov_run import FixtureProjectRuns, fixture_project_lines


class ProgramOutcomes(FixtureProjectRuns, unittest.TestCase):
    def setUp(self):
        self.set_up_fixture_runs()

    def good_lines(self):
        self.written = os.path.join(self.runs, "fractures.csv")
        return ["DEFINE: FRAC2TXT OUTPUT_FILE " + self.written, "DEFINE: FRAC2TXT DELIMITER 44",
                "DEFINE: FRAC2TXT VIEW_IN_EDITOR no", "EXECUTE: FRAC2TXT"]

    def test_bad_input_fails_the_line_and_the_run_goes_on(self):
        missing_folder = os.path.join(self.runs, "no such folder")
        text_file = os.path.join(missing_folder, "fractures.csv")
        table = os.path.join(self.runs, "no such table.txt")
        bad = ["DEFINE: AQ_DATES EXACT_DATE yes", "DEFINE: AQ_DATES TARGET soon", "DEFINE: AQ_PLAN MAP_TYPE 0",
               "EXECUTE: AQ_PLAN",
               "DEFINE: FRAC2TXT OUTPUT_FILE " + text_file, "DEFINE: FRAC2TXT DELIMITER 44",
               "DEFINE: FRAC2TXT VIEW_IN_EDITOR no", "EXECUTE: FRAC2TXT",
               "DEFINE: LITH2IDATA TABLE_NAME " + table, "DEFINE: LITH2IDATA TRACK 1",
               "EXECUTE: LITH_2_IDATA"]
        lines = bad + self.good_lines()
        log = self.run_fixture_commands(lines, timeout=110, line_fails=True)
        first = len(fixture_project_lines()) + 3  # the file's line of lines[0]

        def failed(command, index):
            return "<<KCL>>EXECUTE: %s in line %d failed." % (command, first + index)

        self.assertIn('ERROR: The AQ_DATES TARGET value "soon" is not a date.', log)
        self.assertIn("WARNING: Unable to extract superface aquifer data.", log)
        self.assertIn(failed("AQ_PLAN", bad.index("EXECUTE: AQ_PLAN")), log)
        self.assertTrue([line for line in log if line.startswith("ERROR: Unable to create " + text_file)],
                        log)
        self.assertIn(failed("FRAC2TXT", bad.index("EXECUTE: FRAC2TXT")), log)
        self.assertIn("ERROR: Cannot read the lithology value table [%s]." % table, log)
        self.assertIn(failed("LITH_2_IDATA", bad.index("EXECUTE: LITH_2_IDATA")), log)
        self.assertFalse(os.path.exists(missing_folder))
        # The line after them ran, and did not fail.
        self.assertTrue(os.path.getsize(self.written) > 0)
        self.assertNotIn(failed("FRAC2TXT", len(bad) + len(self.good_lines()) - 1), log)

    def test_coordinates_that_cannot_be_stored_fail_the_diagram_before_it_is_drawn(self):
        # BH-2's units refuse their new coordinates: the recomputation
        # before LOG_FENCE tells why and the line fails without drawing
        # from coordinates that are not current; once the lock is gone, the
        # line after it recomputes and runs.
        lock = ["SQL:",
                "CREATE TRIGGER lock_bh2 BEFORE UPDATE OF X1 ON Stratigraphy WHEN NEW.BhId = 2 "
                "BEGIN SELECT RAISE(ABORT, 'the units of BH-2 are locked'); END;",
                "UPDATE Location SET NeedXYZCalc = 1;",
                "SQL-END",
                "EXECUTE: LOG_FENCE",
                "SQL:", "DROP TRIGGER lock_bh2;", "SQL-END"]
        log = self.run_fixture_commands(lock + self.good_lines(), timeout=110, line_fails=True)
        first = len(fixture_project_lines()) + 3
        self.assertIn("ERROR: the units of BH-2 are locked\\r", log)
        self.assertIn("<<KCL>>EXECUTE: LOG_FENCE in line %d failed." % (first + lock.index("EXECUTE: LOG_FENCE")),
                      log)
        self.assertFalse([line for line in log if "Log Fence" in line or "log fence" in line], log)
        self.assertTrue(os.path.getsize(self.written) > 0)

    def test_the_good_line_alone_ends_the_run_with_status_0(self):
        log = self.run_fixture_commands(self.good_lines(), timeout=110)
        self.assertEqual([line for line in log if " failed." in line], [])
        self.assertTrue(os.path.getsize(self.written) > 0)


if __name__ == "__main__":
    unittest.main()
