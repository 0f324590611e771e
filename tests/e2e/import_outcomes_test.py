"""A file import whose file is damaged fails its command-file line with the
file (and the line of it) named, and a /HIDE run with such a line ends
with status 1, while the lines after it still run: FUGRO2LITH of a CPT
file whose ninth line is no record, IHS_2_BM of a file whose well has no
end label (told in the error log), PDATA_COLOG of a file that does
not exist, TOBIN2DB of a well file whose second line is no record and
LAS_BULK_IMP of a folder with a file that has no version section (the
good file beside it is imported all the same), on the shared fixture
project. A good FUGRO2LITH after them does not fail, and the same run
without the bad lines ends with status 0."""
import os
import sqlite3
import unittest

from ov_run import FixtureProjectRuns, fixture_project_lines

CPT_HEADER = ["Date of test: 2006-03-14", "Project: Harbour extension", "Location: CPT 12", "line 4", "line 5",
              "line 6", "Depth Tip Sleeve Ratio Piezo Description"]


class ImportOutcomes(FixtureProjectRuns, unittest.TestCase):
    def setUp(self):
        self.set_up_fixture_runs()

    def good_lines(self):
        good = self.write("good_cpt.txt", CPT_HEADER + ["1.0 5.25 0.125 2.5 0.03 Sand",
                                                        "2.0 5.25 0.125 2.5 0.03 Clay"])
        return ["DEFINE: FUGRO2LITH FILE_NAME " + good, "EXECUTE: FUGRO2LITH"]

    def test_damaged_files_fail_their_lines_and_the_run_goes_on(self):
        cpt = self.write("cpt.txt", CPT_HEADER + ["1.0 5.25 0.125 2.5 0.03 Sand", "2.0 oops"])
        ihs = self.write("wells.ihs", ["WELL DATA EXCHANGE  PI/DWIGHTS WELLS    297         1.1 Comma  2006/03/14000002",
                                       'STA,"W1"', "ET,A,10"])
        colog = os.path.join(self.runs, "no such log.txt")
        wells = self.write("wells.wcs", ["1 HEADER", "7 not a record"])
        las = os.path.join(self.runs, "las")
        os.makedirs(las)
        with open(os.path.join(las, "aa_bad.las"), "w") as f:
            f.write("~W\n WELL. BAD : w\n~C\n DEPT.M : d\n~A\n1\n")
        with open(os.path.join(las, "good.las"), "w") as f:
            f.write("~V\n VERS. 2.0 : v\n~W\n STRT.M 1 : s\n STOP.M 2 : e\n STEP.M 1 : st\n WELL. LAS GOOD : w\n"
                    "~C\n DEPT.M : d\n GR.API : g\n~A\n1 10.5\n2 11.5\n")
        bad = ["DEFINE: FUGRO2LITH FILE_NAME " + cpt, "EXECUTE: FUGRO2LITH",
               "DEFINE: IHS_2_BM FILE_NAME " + ihs, "DEFINE: IHS_2_BM CLEANSTRAT T",
               "DEFINE: BM_EXCHANGE REPLACE_MODE 1", "EXECUTE: IHS_2_BM",
               "DEFINE: COLOG_IMPORT INPUT_FILE " + colog, "EXECUTE: PDATA_COLOG",
               "DEFINE: TOBIN2DB INPUT_FILE " + wells, "EXECUTE: TOBIN2DB",
               "DEFINE: LAS_BIMPORT DATA_FOLDER " + las, "DEFINE: LAS_BIMPORT CURVE GR",
               "DEFINE: LAS_BIMPORT LINK_NAME T", "DEFINE: LAS_BIMPORT ADD_WELLS T", "EXECUTE: LAS_BULK_IMP"]
        lines = bad + self.good_lines()
        log = self.run_fixture_commands(lines, timeout=110, line_fails=True)
        first = len(fixture_project_lines()) + 3  # the file's line of lines[0]

        def failed(command, index):
            return "<<KCL>>EXECUTE: %s in line %d failed." % (command, first + index)

        self.assertIn('ERROR: Line 9 of "%s" does not start with five numbers: 2.0 oops' % cpt, log)
        self.assertIn(failed("FUGRO2LITH", bad.index("EXECUTE: FUGRO2LITH")), log)
        # The IHS import tells its errors in the program's error log.
        with open(os.path.join(self.run_.user_folder, "Error.log"), newline="") as f:
            self.assertIn('End Label missing ("%s" line 3)' % ihs, f.read())
        self.assertIn(failed("IHS_2_BM", bad.index("EXECUTE: IHS_2_BM")), log)
        self.assertIn('ERROR: Cannot open the COLOG file "%s".' % colog, log)
        self.assertIn(failed("PDATA_COLOG", bad.index("EXECUTE: PDATA_COLOG")), log)
        self.assertIn('ERROR: Unknown record kind \'7\' in "%s" line 2.' % wells, log)
        self.assertIn(failed("TOBIN2DB", bad.index("EXECUTE: TOBIN2DB")), log)
        self.assertTrue([line for line in log if '[aa_bad.las] Fatal Error: Missing ~Version Section on line 1 of '
                         'import file "aa_bad.las".' in line], log)
        self.assertIn(failed("LAS_BULK_IMP", bad.index("EXECUTE: LAS_BULK_IMP")), log)
        # The sound file beside the damaged one was imported.
        db = sqlite3.connect(os.path.join(self.project, "fixture.sqlite"))
        try:
            self.assertEqual(db.execute("SELECT p.Depth, p.Value FROM Point p JOIN Location l USING (BhId) "
                                        "WHERE l.Name = 'LAS GOOD' ORDER BY 1").fetchall(), [(1.0, 10.5), (2.0, 11.5)])
        finally:
            db.close()
        # The good import after them ran, and did not fail.
        self.assertNotIn(failed("FUGRO2LITH", len(lines) - 1), log)

    def test_the_good_import_alone_ends_the_run_with_status_0(self):
        log = self.run_fixture_commands(self.good_lines(), timeout=110)
        self.assertEqual([line for line in log if " failed." in line], [])


if __name__ == "__main__":
    unittest.main()
