"""A datasheet import whose file is damaged or missing fails its
command-file line with the file named, and a /HIDE run with such a line
ends with status 1, while the lines after it still run: DNEST_IMP of an
export whose key block breaks off, NEIC_IMPORT of a catalogue that does
not exist, IMPORT_DXFLIN of a drawing that does not exist and HYPACK of a
file table that does not exist, on the shared fixture project. A good
DNEST_IMP after them does not fail, and the good import alone ends the
run with status 0."""
import os
import unittest

from ov_run import FixtureProjectRuns, fixture_project_lines


class DatasheetImportOutcomes(FixtureProjectRuns, unittest.TestCase):
    def setUp(self):
        self.set_up_fixture_runs()

    def good_lines(self):
        good = self.write("good_dnest.txt", ["Drillnest export", "KEY:", "layout", " 1 10 Easting",
                                             "11 20 Northing", "21 22 Symbol", "--", "--", "30 45 Formation top",
                                             "END-KEY:", "1000      2000      3        Sand"])
        return ["DEFINE: DRILLNEST_IMPORT FILE_NAME " + good, "EXECUTE: DNEST_IMP"]

    def test_damaged_files_fail_their_lines_and_the_run_goes_on(self):
        # The key block ends with the file, before its END-KEY: line.
        broken = self.write("broken_dnest.txt", ["Drillnest export", "KEY:", "layout", " 1 10 Easting",
                                                 "11 20 Northing"])
        catalogue = os.path.join(self.runs, "no such catalogue.txt")
        drawing = os.path.join(self.runs, "no such drawing.dxf")
        table = os.path.join(self.runs, "no such table.txt")
        bad = ["DEFINE: DRILLNEST_IMPORT FILE_NAME " + broken, "EXECUTE: DNEST_IMP",
               "DEFINE: NEIC INPUT_FILE " + catalogue, "EXECUTE: NEIC_IMPORT",
               "DEFINE: DXF2LINES FILE_NAME " + drawing, "EXECUTE: IMPORT_DXFLIN",
               "DEFINE: HYPACK MULTIFILE yes", "DEFINE: HYPACK FILE_TABLE " + table, "EXECUTE: HYPACK"]
        lines = bad + self.good_lines()
        log = self.run_fixture_commands(lines, timeout=110, line_fails=True)
        first = len(fixture_project_lines()) + 3  # the file's line of lines[0]

        def failed(command, index):
            return "<<KCL>>EXECUTE: %s in line %d failed." % (command, first + index)

        def told(*parts):
            return [line for line in log if line.startswith("ERROR: ") and all(p in line for p in parts)]

        self.assertTrue(told("The key block of " + broken, 'ends before its "END-KEY:" line'), log)
        self.assertIn(failed("DNEST_IMP", bad.index("EXECUTE: DNEST_IMP")), log)
        self.assertIn('ERROR: Error: Unable to find "%s" file.' % catalogue, log)
        self.assertIn(failed("NEIC_IMPORT", bad.index("EXECUTE: NEIC_IMPORT")), log)
        self.assertTrue(told(drawing), log)
        self.assertIn(failed("IMPORT_DXFLIN", bad.index("EXECUTE: IMPORT_DXFLIN")), log)
        self.assertTrue(told(table), log)
        self.assertIn(failed("HYPACK", bad.index("EXECUTE: HYPACK")), log)
        # The good import after them ran, and did not fail.
        self.assertNotIn(failed("DNEST_IMP", len(lines) - 1), log)

    def test_the_good_import_alone_ends_the_run_with_status_0(self):
        log = self.run_fixture_commands(self.good_lines(), timeout=110)
        self.assertEqual([line for line in log if " failed." in line], [])


if __name__ == "__main__":
    unittest.main()
