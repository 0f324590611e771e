"""OV2006 running GINT_2_BM, XLS2BMXYZ and OV99_2_BM in a command-file
run: with no gINT automation server the import ends with its message, the
Excel location form carries no import, and the older datasheet import
has no file chosen; Python's sqlite3 finds the project database as it
was before."""
import os
import unittest

from bh_files_test import query
from ov_run import ProgramRun

LOCATION_TITLES = ["Bore", "File", "Enabled", "Range", "Township", "Section", "Legal", "Longitude", "Latitude",
                   "Easting", "Northing", "Elevation", "TD", "Symbol", "Color"]


def dump(database):
    """Every row of every table, in a fixed order."""
    tables = [t for (t,) in query(database, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")]
    return {t: sorted(map(repr, query(database, "SELECT * FROM [%s]" % t))) for t in tables}


class GintAndXlsLocations(unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.runs = os.path.join(self.run_.home, "runs")
        self.project = os.path.join(self.runs, "Project")
        os.makedirs(self.project)
        self.database = os.path.join(self.project, "Project.sqlite")

    def run_commands(self, name, lines, status=0):
        log_file = os.path.join(self.run_.user_folder, "OV2006_Log.txt")
        if os.path.exists(log_file):
            os.remove(log_file)
        rc, out, log = self.run_.run_command_file(os.path.join(self.runs, name),
                                                  "\n".join(["PROJECT: " + self.project] + lines + ["EXIT:", ""]),
                                                  timeout=90)
        self.assertEqual(rc, status, out)
        self.assertIn('Primary Command = "EXIT:"', log)
        self.assertNotIn("not available in this build", log)
        return log

    def test_the_database_is_left_as_it_was(self):
        exchange = os.path.join(self.runs, "one.txt")
        with open(exchange, "w", newline="") as f:
            f.write("<LOCATIONS>\r\n" + "\t".join(LOCATION_TITLES) + "\r\n" +
                    "\t".join(["BH-1", "", "", "", "", "", "", "", "", "100", "200", "50", "40", "1", "0"]) +
                    "\r\n</LOCATIONS>\r\n\r\n")
        self.run_commands("import.kcl", ["DEFINE: BM_EXCHANGE IMPORT_ONE_FILE T",
                                         "DEFINE: BM_EXCHANGE ASCII_FILE_NAME " + exchange,
                                         "EXECUTE: TEXT_2_BM"])
        # A second opening of the project completes its lookup tables; the
        # comparison starts after it.
        self.run_commands("open.kcl", [])
        before = dump(self.database)
        self.assertEqual(len(before["Location"]), 1)
        log = self.run_commands("gint.kcl", ["DEFINE: BM_EXCHANGE INCLUDE_COLUMN_TITLES F",
                                             "EXECUTE: GINT_2_BM",
                                             "DEFINE: XLS2BHXYZ XLS_FILE_NAME " + os.path.join(self.runs, "w.xls"),
                                             "EXECUTE: XLS2BMXYZ"], status=1)
        # Without gINT the import cannot run: its line fails, and the line
        # after it still runs.
        self.assertIn("It appears gINT is not available on this computer.", log)
        self.assertIn("EXECUTE: GINT_2_BM in line 3 failed.", log)
        self.assertNotIn("EXECUTE: XLS2BMXYZ in line 5 failed.", log)
        self.assertNotIn("XLS2BHXYZ:XLS_FILE_NAME", log)
        self.assertFalse(os.path.exists(os.path.join(self.project, "temp.$$$")))
        after = dump(self.database)
        self.assertEqual({t: (before.get(t), after[t]) for t in after if after[t] != before.get(t)}, {})
        # The settings the import writes after the export stay as they were.
        with open(os.path.join(self.run_.user_folder, "MenuSettings.ini"), encoding="utf-8", errors="replace") as f:
            settings = f.read()
        section = settings[settings.find("[BM_EXCHANGE]"):]
        self.assertIn("\nINCLUDE_COLUMN_TITLES=0\n", section.split("\n[")[0].replace(" ", ""))

        # No datasheet is chosen in a command-file run: no borehole comes in
        # (the command's own computation of coordinates follows it).
        locations = "SELECT Name, Easting, Northing, Elevation, TotalDepth FROM Location"
        rows = query(self.database, locations)
        self.run_commands("ov99.kcl", ["EXECUTE: OV99_2_BM"])
        self.assertEqual(query(self.database, locations), rows)


if __name__ == "__main__":
    unittest.main()
