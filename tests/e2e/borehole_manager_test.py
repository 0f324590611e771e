"""OV2006 showing a project's boreholes in the Borehole Manager during a
command-file run: the project is made by the program itself, its
boreholes go in through an SQL: block, and a second run that opens the
project leaves the current borehole (the first by name) in the settings
file, read back with configparser."""
import configparser
import os
import sqlite3
import unittest

from ov_run import ProgramRun


def settings(run):
    parser = configparser.ConfigParser(interpolation=None, strict=False)
    parser.optionxform = str
    with open(os.path.join(run.user_folder, "MenuSettings.ini"), encoding="utf-8", errors="replace") as f:
        parser.read_string(f.read())
    return parser


class BoreholeManagerRun(unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.project = os.path.join(self.run_.home, "runs", "Field")
        os.makedirs(self.project)
        self.database = os.path.join(self.project, "Field.sqlite")

    def run_file(self, name, lines):
        path = os.path.join(self.project, name)
        # A log of its own for each run (the wait looks for its last lines).
        log_file = os.path.join(self.run_.user_folder, "OV2006_Log.txt")
        if os.path.exists(log_file):
            os.remove(log_file)
        rc, out, log = self.run_.run_command_file(path, "\n".join(["PROJECT: %s" % self.project] + lines + ["EXIT:", ""]))
        self.assertEqual(rc, 0, out)
        return log

    def test_the_current_borehole_is_the_first_by_name(self):
        # Inserted out of name order: the list is ordered by name.
        self.run_file("fill.kcl", ["SQL:",
                                   "INSERT INTO Location (Name, Easting, Northing) VALUES "
                                   "('Charlie', 3, 3), ('Able', 1, 1), ('Baker', 2, 2);",
                                   "SQL-END"])
        db = sqlite3.connect(self.database)
        try:
            names = [r[0] for r in db.execute("SELECT Name FROM Location ORDER BY Name")]
        finally:
            db.close()
        self.assertEqual(names, ["Able", "Baker", "Charlie"])

        # A settings file without the name: the next run's frame writes it.
        ini = settings(self.run_)
        ini.remove_option("GENERAL", "BOREHOLE_NAME")
        with open(os.path.join(self.run_.user_folder, "MenuSettings.ini"), "w", newline="\r\n") as f:
            ini.write(f, space_around_delimiters=False)
        log = self.run_file("open.kcl", [])
        self.assertNotIn("Error", log)
        self.assertEqual(settings(self.run_).get("GENERAL", "BOREHOLE_NAME"), "Able")

        # Able gone: the list starts at Baker.
        self.run_file("delete.kcl", ["SQL:", "DELETE FROM Location WHERE Name = 'Able';", "SQL-END"])
        self.assertEqual(settings(self.run_).get("GENERAL", "BOREHOLE_NAME"), "Baker")


if __name__ == "__main__":
    unittest.main()
