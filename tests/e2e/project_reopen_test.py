"""A project opened again, by a second PROJECT: line and by the next start
of OV2006 (which opens the stored project as the menu's open does): Python's
sqlite3 finds its type lists as they were, with no "Undefined" row added."""
import os
import sqlite3
import unittest

from ov_run import ProgramRun


def type_rows(database):
    db = sqlite3.connect(database)
    try:
        return [(t, n) for t in ("IntervalType", "PointType")
                for (n,) in db.execute("SELECT Name FROM %s ORDER BY 1" % t)]
    finally:
        db.close()


class ProjectReopen(unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.run_.mark_system_files_current()

    def run_file(self, text):
        rc, out, log = self.run_.run_command_file(os.path.join(self.run_.home, "run.kcl"), text)
        self.assertEqual(rc, 0, out)
        self.assertNotIn("UNIQUE constraint failed", log)
        return log

    def test_opening_a_project_again_adds_no_type(self):
        empty = os.path.join(self.run_.home, "Empty")
        typed = os.path.join(self.run_.home, "Typed")
        os.makedirs(empty)
        os.makedirs(typed)
        self.run_file("PROJECT: %s\nPROJECT: %s\nSQL:\nINSERT INTO PointType (Name) VALUES ('Gamma');\nSQL-END\n"
                      "EXIT:\n" % (empty, typed))
        # Each project twice in a row and back again, then two starts that
        # open the stored project (Empty) before any line runs.
        self.run_file("PROJECT: %s\nPROJECT: %s\nPROJECT: %s\nPROJECT: %s\nEXIT:\n" % (empty, empty, typed, empty))
        self.run_file("EXIT:\n")
        self.run_file("EXIT:\n")
        self.assertEqual(type_rows(os.path.join(empty, "Empty.sqlite")), [])
        self.assertEqual(type_rows(os.path.join(typed, "Typed.sqlite")), [("PointType", "Gamma")])


if __name__ == "__main__":
    unittest.main()
