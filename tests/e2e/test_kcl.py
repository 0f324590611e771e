"""OV2006 running command files unattended, with no display."""
import configparser
import os
import shutil
import sqlite3
import subprocess
import unittest

from ov_run import CommandFileLog, ProgramRun, decimal_point, require_locale

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "kcl")


class CommandFiles(CommandFileLog, unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.log = os.path.join(self.run_.user_folder, "OV2006_Log.txt")
        # The command file's folder becomes the project: a copy, so that
        # the run writes nothing into the source tree.
        self.folder = os.path.join(self.run_.home, "kcl")
        os.makedirs(os.path.join(self.folder, "wells"))

    def copy_fixture(self, name):
        path = os.path.join(self.folder, name)
        shutil.copy(os.path.join(FIXTURES, name), path)
        return path

    def test_a_command_file_with_every_keyword(self):
        command_file = self.copy_fixture("basic.kcl")
        self.run_.start(command_file, "/HIDE")
        self.wait_for_end_of_run()
        rc, out = self.run_.terminate()
        # The refused and the failing SQL: block and the DATASHEET: of a file
        # that is not there are failed lines of the run, and the run went on
        # after them: it ends with status 1.
        self.assertEqual(rc, 1, out)

        ini = configparser.ConfigParser(interpolation=None, strict=True)
        ini.optionxform = str
        with open(os.path.join(self.run_.user_folder, "MenuSettings.ini"), encoding="utf-8") as f:
            ini.read_file(f)
        general = ini["GENERAL"]
        self.assertEqual(general["CLEAN_DATA"], "0")
        self.assertEqual(general["DATA_WEX_COLOR"], "255")  # Red in the colour-name table
        self.assertEqual(general["2D_OUTPUT"], os.path.join(self.folder, "results.vs6"))
        self.assertEqual(general["V_RESOLUTION"], "40")     # the line after EXIT: did not run
        point = decimal_point()
        self.assertEqual(float(general["H_MARGIN"].replace(point, ".")), 7.5)
        self.assertEqual(general["DOWNLOAD_PAGE_ADDRESS"], "https://example.org/kcl page")
        project = os.path.join(self.folder, "wells")
        self.assertEqual(general["PROJECT_FOLDER"], project)

        # The SQL block and the dimensions, read by python's sqlite3.
        db = sqlite3.connect(os.path.join(project, "wells.sqlite"))
        self.addCleanup(db.close)
        self.assertEqual(db.execute("SELECT Name, Amount FROM KclCheck ORDER BY rowid").fetchall(),
                         [("first", 1.5), ("second", 2.5)])
        dims = dict(db.execute("SELECT Item, Value FROM ProjectInfo WHERE Category = 'Dimensions'").fetchall())
        self.assertEqual([float(dims[k]) for k in ("Xmin", "Xmax", "Xspacing", "Ymin", "Ymax", "Yspacing")],
                         [0, 100, 40, 0, 50, 5])
        self.assertEqual(int(dims["Xnodes"]), 3)   # 100 / 40 = 2.5 rounds to 2, plus 1
        self.assertEqual(int(dims["Ynodes"]), 11)
        self.assertEqual(db.execute("PRAGMA database_list").fetchall()[0][1], "main")
        # BACKUP: made the first numbered backup, a database of its own.
        backup = sqlite3.connect(os.path.join(project, "Backup", "wells000.sqlite"))
        self.addCleanup(backup.close)
        self.assertEqual(backup.execute("SELECT count(*) FROM KclCheck").fetchone()[0], 2)
        for where in (self.folder, project, os.getcwd()):
            self.assertFalse(os.path.exists(os.path.join(where, "attached.sqlite")), where)

        lines = self.log_lines()
        for expected in (
            "Starting KCL Command Processor ...",
            "<<KCL>>Quenmark Command Language (KCL) Processor",
            "<<KCL>>Creating variable lookup table ...",
            '<<KCL>>Primary Command = "RESTORE:"',
            '<<KCL>>Primary Command = ""',
            "DEFINE GENERAL CLEAN_DATA False (Boolean)",
            "DEFINE GENERAL DATA_WEX_COLOR 255 (Color)",
            "DEFINE GENERAL 2D_OUTPUT " + os.path.join(self.folder, "results.vs6") + " (File)",
            "DEFINE GENERAL V_RESOLUTION 40 (Integer)",
            "DEFINE GENERAL H_MARGIN 7%s5 (Real)" % point,
            "DEFINE GENERAL DOWNLOAD_PAGE_ADDRESS https://example.org/kcl page (String)",
            'Project Folder = "' + project + '/"',
            "<<KCL>>Processing SQL Command ...",
            # A message's own line breaks are written as \r and \n.
            "KCL/SQL Error: Command (ATTACH DATABASE 'attached.sqlite' AS other )\\r"
            "Returned Error Message: not authorized",
            "KCL/SQL Error: Command (INSERT INTO NoSuchTable VALUES (1) )\\r"
            "Returned Error Message: no such table: NoSuchTable",
            "<<KCL>>SQL: in line 18 failed.",
            "<<KCL>>SQL: in line 21 failed.",
            "<<KCL>>DATASHEET: in line 24 failed.",
            'Loading "' + os.path.join(project, "wells.atd") + '" file.',
            "<<KCL>>Backing up database ... ",
            '<<KCL>>Executing "HISTORY" ... ',
            "Executing Subroutine: HISTORY",
            '<<KCL>>Executing "LOG_PLAN" ... ',
            "Executing Subroutine: LOG_PLAN",
            "Options of SCAN_DATASHEET confirmed unattended.",
            "CONFIRMATION:  Continue the run?",
            '<<KCL>>Primary Command = "EXIT:"',
        ):
            self.assertIn(expected, lines)
        self.assertNotIn("HISTORY is not available in this build.", " ".join(lines))
        self.assertNotIn("DEFINE GENERAL V_RESOLUTION 99 (Integer)", lines)
        # The SQL block that worked is not reported; the lines come in the
        # file's order.
        self.assertEqual(sum(1 for line in lines if line.startswith("KCL/SQL Error")), 2)
        self.assertEqual([line for line in lines if line.endswith(" failed.")],
                         ["<<KCL>>SQL: in line 18 failed.", "<<KCL>>SQL: in line 21 failed.",
                          "<<KCL>>DATASHEET: in line 24 failed."])
        order = [lines.index(text) for text in ('<<KCL>>Primary Command = "RESTORE:"',
                                                "DEFINE GENERAL CLEAN_DATA False (Boolean)",
                                                "Executing Subroutine: LOG_PLAN",
                                                '<<KCL>>Primary Command = "EXIT:"')]
        self.assertEqual(order, sorted(order))

    def test_a_project_that_cannot_be_opened_ends_the_run(self):
        command_file = self.copy_fixture("project_fail.kcl")
        # A relative folder is taken from the project before it.
        project = os.path.join(self.folder, "wells")
        with open(os.path.join(project, "blocked"), "w") as f:
            f.write("a file where the project's parent folder would be")
        refusal = ('ERROR: KCL Error: line 7: the project "%s" could not be opened; the command file ends here.'
                   % os.path.join(project, "blocked", "project"))
        self.run_.start(command_file, "/HIDE")
        self.wait_for_end_of_run(refusal)
        # Nobody sees a /HIDE run: the program ends by itself with status 1.
        rc, out = self.run_.wait_for_exit()
        self.assertEqual(rc, 1, out)

        lines = self.log_lines()
        self.assertNotIn('<<KCL>>Primary Command = "SQL:"', lines[lines.index(refusal):])
        self.assertNotIn('<<KCL>>Primary Command = "EXIT:"', lines)
        db = sqlite3.connect(os.path.join(project, "wells.sqlite"))
        self.addCleanup(db.close)
        tables = [row[0] for row in db.execute("SELECT name FROM sqlite_master WHERE type = 'table'")]
        self.assertIn("BeforeSwitch", tables)
        self.assertNotIn("AfterSwitch", tables)
        ini = configparser.ConfigParser(interpolation=None, strict=True)
        ini.optionxform = str
        with open(os.path.join(self.run_.user_folder, "MenuSettings.ini"), encoding="utf-8") as f:
            ini.read_file(f)
        self.assertEqual(ini["GENERAL"]["V_RESOLUTION"], "40")
        self.assertEqual(ini["GENERAL"]["PROJECT_FOLDER"], project)

    def test_a_slice_nobody_can_pick_fails_its_line_and_the_run_goes_on(self):
        # A model of 2 x 2 x 2 nodes in the text form of model files: per
        # axis minimum, maximum, spacing and the last index, then the
        # voxels layer by layer.
        with open(os.path.join(self.folder, "block.mod"), "w", newline="") as f:
            f.write("\r\n".join(["0", "10", "10", "1"] * 3 + [str(v) for v in range(8)]) + "\r\n")
        command_file = os.path.join(self.folder, "slice.kcl")
        with open(command_file, "w") as f:
            f.write("DEFINE: SOLID_PLAN MODEL_NAME block.mod\n"
                    "DEFINE: SOLID_PLAN GRID_NAME plan.grd\n"
                    "EXECUTE: SOLID_PLAN\n"
                    "DEFINE: TABLES XY_PAIR_TABLE pairs.tab\n")
        self.run_.start(command_file, "/HIDE")
        failed = '<<KCL>>EXECUTE: SOLID_PLAN in line 3 failed.'
        # Nobody sees a /HIDE run: a failed line ends the program with status 1.
        rc, out = self.run_.wait_for_exit()
        self.assertEqual(rc, 1, out)
        lines = self.log_lines()
        self.assertIn("ERROR: SOLID_PLAN: the command needs a window to pick its slice of %s; "
                      "a command file cannot pick it." % os.path.join(self.folder, "block.mod"), lines)
        self.assertIn(failed, lines)
        self.assertFalse(os.path.exists(os.path.join(self.folder, "plan.grd")))
        # The line after it ran: a reference table set by DEFINE:.
        pairs = os.path.join(self.folder, "pairs.tab")
        self.assertIn("DEFINE TABLES XY_PAIR_TABLE %s (File)" % pairs, lines)
        ini = configparser.ConfigParser(interpolation=None, strict=True)
        ini.optionxform = str
        with open(os.path.join(self.run_.user_folder, "MenuSettings.ini"), encoding="utf-8") as f:
            ini.read_file(f)
        self.assertEqual(ini["TABLES"]["XY_PAIR_TABLE"], pairs)

    def test_a_german_machine_sees_commas_and_the_log_keeps_points(self):
        require_locale(self, "de_DE.UTF-8")
        self.run_.extra_env.update(LANG="de_DE.UTF-8", LC_ALL="de_DE.UTF-8")
        command_file = os.path.join(self.folder, "german.kcl")
        with open(command_file, "w") as f:
            f.write("DEFINE: GENERAL H_MARGIN 7.5\nDEFINE: GENERAL V_RESOLUTION 1234\nEXIT:\n")
        self.run_.start(command_file, "/HIDE")
        # Every log line keeps its time stamps with points (log_lines checks
        # the form) ...
        self.wait_for_end_of_run()
        rc, out = self.run_.terminate()
        self.assertEqual(rc, 0, out)
        # ... while the numbers shown to the user take the German separators.
        lines = self.log_lines()
        self.assertIn("DEFINE GENERAL H_MARGIN 7,5 (Real)", lines)
        self.assertIn("DEFINE GENERAL V_RESOLUTION 1.234 (Integer)", lines)

    def test_halt_ends_the_program_at_once(self):
        command_file = self.copy_fixture("halt.kcl")
        self.run_.start(command_file, "/HIDE")
        try:
            out, _ = self.run_.proc.communicate(timeout=60)
        except Exception:
            self.fail("HALT: did not end the program")
        self.assertEqual(self.run_.proc.returncode, 0, out)
        lines = self.log_lines()
        self.assertIn("DEFINE GENERAL V_RESOLUTION 77 (Integer)", lines)
        self.assertIn('<<KCL>>Primary Command = "HALT:"', lines)
        self.assertNotIn("DEFINE GENERAL V_RESOLUTION 88 (Integer)", lines)
        # Neither the end of the run nor the close saved the settings.
        self.assertNotIn("Done saving menu settings.", lines)
        ini_path = os.path.join(self.run_.user_folder, "MenuSettings.ini")
        if os.path.exists(ini_path):
            ini = configparser.ConfigParser(interpolation=None)
            ini.read(ini_path, encoding="utf-8")
            self.assertNotEqual(ini.get("GENERAL", "V_RESOLUTION", fallback=""), "77")

    def test_a_missing_command_file_is_reported_and_the_program_goes_on(self):
        # With the run's window (no /HIDE) the program goes on interactively;
        # with /HIDE it ends with a failure (batch_run_test).
        self.run_.start(os.path.join(self.folder, "none.kcl"))
        self.run_.wait_for_file_text(self.log, 'ERROR: Cannot open file "%s".' % os.path.join(self.folder, "none.kcl"))
        rc, out = self.run_.terminate()
        self.assertEqual(rc, 0, out)
        self.assertNotIn("<<KCL>>Primary Command", " ".join(self.log_lines()))


if __name__ == "__main__":
    unittest.main()
