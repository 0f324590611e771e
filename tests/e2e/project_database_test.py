"""OV2006 making, repairing and backing up project databases in command-file
runs, read back by Python's sqlite3 and xml modules and by xmllint."""
import os
import re
import shutil
import sqlite3
import subprocess
import unittest

import dictionary_check
from ov_run import CommandFileLog, ProgramRun

SYSTEM = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "System")
DICTIONARY = ("Table", "Field", "Index", "IndexField", "FieldType", "TabSheet", "TabColumn", "Key")


def row_counts(path):
    db = sqlite3.connect(path)
    try:
        names = [r[0] for r in db.execute("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")]
        return {name: db.execute('SELECT count(*) FROM "%s"' % name).fetchone()[0] for name in names}
    finally:
        db.close()


def drop_foreign_key(db, table, column, related):
    """Rebuilds a table without one of its foreign keys, as another tool might
    have left it: the rows and indexes stay."""
    sql = db.execute("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?", (table,)).fetchone()[0]
    pattern = r', FOREIGN KEY \("%s"\) REFERENCES "%s" \([^)]*\)' % (column, related)
    without = re.sub(pattern, "", sql)
    assert without != sql, sql
    indexes = [r[0] for r in db.execute("SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? "
                                        "AND sql IS NOT NULL", (table,))]
    scratch = table + "_rebuilt"
    db.execute("PRAGMA foreign_keys = OFF")
    db.execute("BEGIN")
    db.execute(without.replace('CREATE TABLE "%s"' % table, 'CREATE TABLE "%s"' % scratch, 1))
    db.execute('INSERT INTO "%s" SELECT * FROM "%s"' % (scratch, table))
    db.execute('DROP TABLE "%s"' % table)
    db.execute('ALTER TABLE "%s" RENAME TO "%s"' % (scratch, table))
    for index in indexes:
        db.execute(index)
    db.execute("COMMIT")


class ProjectDatabases(CommandFileLog, unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.log = os.path.join(self.run_.user_folder, "OV2006_Log.txt")
        self.folder = os.path.join(self.run_.home, "runs")
        os.makedirs(self.folder)

    def new_folder(self, name):
        """A new, empty project folder."""
        path = os.path.join(self.folder, name)
        os.makedirs(path)
        return path

    def run_commands(self, name, text, before_close=None):
        """Runs a command file to its EXIT: and closes the program."""
        if os.path.exists(self.log):
            os.remove(self.log)  # so that the wait sees this run's lines
        path = os.path.join(self.folder, name)
        with open(path, "w") as f:
            f.write(text)
        self.run_.start(path, "/HIDE")
        self.wait_for_end_of_run()
        if before_close:
            before_close()
        rc, out = self.run_.terminate()
        self.assertEqual(rc, 0, out)
        return self.log_lines()

    def sqlite3(self, database, sql):
        return subprocess.run(["sqlite3", database, sql], capture_output=True, text=True, check=True).stdout

    def test_a_new_project_holds_the_whole_dictionary(self):
        project = self.new_folder("Quarry")
        user = self.run_.user_folder + "/"
        files = [os.path.join(user, name + ".xml") for name in DICTIONARY]

        def remove_dictionary():
            for path in files:
                os.remove(path)
        # The files are gone while the program runs: what it writes at its
        # end is what the user folder holds afterwards.
        lines = self.run_commands("new.kcl", "PROJECT: %s\nEXIT:\n" % project, remove_dictionary)
        self.assertIn('Project Folder = "' + project + '/"', lines)
        version = [line for line in lines if line.startswith("SQLite version ")]
        self.assertEqual(len(version), 1, lines)
        self.assertRegex(version[0], r"^SQLite version 3\.\d+\.\d+")

        database = os.path.join(project, "Quarry.sqlite")
        self.assertEqual(dictionary_check.problems(user, database), [])
        self.assertEqual(len(dictionary_check.table_names(user)), 25)
        self.assertEqual(self.sqlite3(database, "PRAGMA integrity_check; PRAGMA foreign_key_check;"), "ok\n")

        # The first run gave the user folder the dictionary (remove_dictionary
        # found the files), and the files the program wrote back at its end
        # follow the DTD.
        for path in files:
            self.assertTrue(os.path.exists(path), path)
        check = subprocess.run(["xmllint", "--noout", "--dtdvalid", os.path.join(SYSTEM, "datapacket.dtd"), *files],
                               capture_output=True, text=True)
        self.assertEqual(check.returncode, 0, check.stderr)
        self.assertEqual(check.stderr, "")

    def damaged_copy(self, original, name, drop_table):
        """A copy of the database in a new folder, with rows, lacking a
        column, an index and a foreign key (and a table when asked)."""
        database = os.path.join(self.new_folder(name), name + ".sqlite")
        shutil.copy(original, database)
        db = sqlite3.connect(database, isolation_level=None)
        db.executescript("""
            INSERT INTO Location (Name, Easting, Northing) VALUES ('B-1', 10.5, 7), ('B-2', 20.25, 8);
            INSERT INTO LithType (Name) VALUES ('Sand');
            INSERT INTO Lithology (BhId, LithTypeId, Depth1, Depth2, Comment)
                VALUES (1, 1, 0, 2.5, 'top'), (2, 1, 1, 3, 'base');
            ALTER TABLE Lithology DROP COLUMN Comment;
            DROP INDEX "Interval.BhDepth";
        """)
        if drop_table:
            db.execute("DROP TABLE Fence")
        drop_foreign_key(db, "Lithology", "BhId", "Location")
        db.close()
        return database

    def test_a_damaged_copy_is_repaired_when_the_project_opens(self):
        original = self.new_folder("Quarry")
        self.run_commands("new.kcl", "PROJECT: %s\nEXIT:\n" % original)
        user = self.run_.user_folder + "/"
        for name, drop_table in (("Damaged", True), ("NoColumn", False)):
            with self.subTest(name):
                database = self.damaged_copy(os.path.join(original, "Quarry.sqlite"), name, drop_table)
                damage = dictionary_check.problems(user, database)
                for expected in ("no column Lithology.Comment", "no index Interval.BhDepth",
                                 "Lithology.BhId foreign key ('BhId', 'Location', 'BhId')"):
                    self.assertIn(expected, damage)
                self.assertEqual("no table Fence" in damage, drop_table)
                before = row_counts(database)

                copy = os.path.dirname(database)
                lines = self.run_commands(name + ".kcl", "PROJECT: %s\nEXIT:\n" % copy)
                self.assertIn('Project Folder = "' + copy + '/"', lines)
                self.assertIn("Checking database structure ", lines)
                # The first open failed on the first thing missing; the check repaired the rest.
                with open(os.path.join(self.run_.user_folder, "Error.log"), "rb") as f:
                    errors = f.read().decode("utf-8")
                first = "no such table: Fence" if drop_table else "no such index: Interval.BhDepth"
                self.assertIn("Could not open database : %s\r%s" % (database, first), errors)
                self.assertEqual(dictionary_check.problems(user, database), [])
                self.assertEqual(self.sqlite3(database, "SELECT name FROM pragma_table_info('Fence') ORDER BY cid"),
                                 "FenceId\nX1\nY1\nX2\nY2\n")
                self.assertEqual(self.sqlite3(database, "SELECT \"from\" || '>' || \"table\" FROM "
                                                        "pragma_foreign_key_list('Lithology') ORDER BY 1"),
                                 "BhId>Location\nLithTypeId>LithType\n")
                self.assertEqual(self.sqlite3(database, "SELECT BhId, Name, Easting FROM Location ORDER BY BhId; "
                                                        "SELECT LithId, BhId, Depth1, Depth2, ifnull(Comment, '-') "
                                                        "FROM Lithology ORDER BY LithId"),
                                 "1|B-1|10.5\n2|B-2|20.25\n1|1|0.0|2.5|-\n2|2|1.0|3.0|-\n")
                after = row_counts(database)
                if drop_table:
                    self.assertEqual(after.pop("Fence"), 0)
                self.assertEqual(after, before)
                self.assertEqual(self.sqlite3(database, "PRAGMA integrity_check; PRAGMA foreign_key_check;"), "ok\n")

    def test_sql_reports_its_records_and_backups_are_numbered_copies(self):
        project = self.new_folder("Pit")
        lines = self.run_commands("backup.kcl", "\n".join((
            "PROJECT: %s" % project,
            "SQL:",
            "INSERT INTO Location (Name, Easting) VALUES ('B-1', 1.5), ('B-2', 2.5), ('B-3', 3.5);",
            "SQL-END",
            "SQL:",
            "UPDATE Location SET Northing = 5 WHERE Name <> 'B-2';",
            "SQL-END",
            "BACKUP:",
            "BACKUP:",
            "EXIT:", "")))
        self.assertIn("<<KCL>>3 Record(s) Affected", lines)
        self.assertIn("<<KCL>>2 Record(s) Affected", lines)
        self.assertEqual(sum(1 for line in lines if line == "<<KCL>>Backing up database ... "), 2)
        database = os.path.join(project, "Pit.sqlite")
        counts = row_counts(database)
        self.assertEqual(counts["Location"], 3)
        backups = os.path.join(project, "Backup")
        self.assertEqual(sorted(os.listdir(backups)), ["Pit000.sqlite", "Pit001.sqlite"])
        for name in ("Pit000.sqlite", "Pit001.sqlite"):
            copy = os.path.join(backups, name)
            self.assertEqual(self.sqlite3(copy, "PRAGMA integrity_check"), "ok\n", name)
            self.assertEqual(row_counts(copy), counts, name)
            self.assertEqual(self.sqlite3(copy, "SELECT Name, Northing FROM Location ORDER BY Name"),
                             "B-1|5.0\nB-2|\nB-3|5.0\n", name)


if __name__ == "__main__":
    unittest.main()
