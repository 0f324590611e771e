"""Start-up and shutdown of OV2006 with no display, in an empty HOME."""
import configparser
import os
import shutil
import re
import struct
import subprocess
import unittest

from ov_run import ProgramRun

LOG_LINE = re.compile(r"^-?\d+\.\d{5}:-?\d+: (.*) MemLoad=\d{1,3}%$")


class StartupShutdown(unittest.TestCase):
    def run_and_close(self, name=None):
        run = ProgramRun(os.environ["OV2006"], name)
        self.addCleanup(run.cleanup)
        product = name or "OV2006"
        if name:
            # The copy gets the installed system files beside it, as an
            # installation has (the data dictionary comes from them).
            shutil.copytree(os.path.join(os.path.dirname(os.environ["OV2006"]), "System"),
                            os.path.join(os.path.dirname(run.executable), "System"))
        log = os.path.join(run.user_folder, product.upper() + "_Log.txt")
        run.start()
        run.wait_for_file_text(log, "User Directory = ")
        rc, out = run.terminate()
        self.assertEqual(rc, 0, out)
        return run, product, log

    def check_log(self, run, product, log):
        with open(log, "rb") as f:
            raw = f.read().decode("utf-8")
        lines = raw.split("\r\n")
        self.assertEqual(lines[0], product.upper() + " Execution Log (AllocMemCount/AllocMem/Description)")
        self.assertEqual(lines[-1], "", "every line ends with CR LF")
        bodies = []
        for line in lines[1:-1]:
            m = LOG_LINE.match(line)
            self.assertIsNotNone(m, "log line out of format: %r" % line)
            bodies.append(m.group(1))
        self.assertRegex(bodies[0], r"^Start of %s at \d{4}-\d\d-\d\d \d\d:\d\d:\d\d UTC, process %d on "
                         % (product.upper(), run.proc.pid))
        self.assertEqual(bodies[1], "Initializing status panel ...")
        program_folder = os.path.dirname(run.executable) + "/"
        self.assertIn("Program Directory = " + program_folder, bodies)
        self.assertIn("User Directory = " + run.user_folder + "/", bodies)

    def check_close_files(self, run, product):
        cn1 = os.path.join(run.user_folder, product + ".CN1")
        with open(cn1, "rb") as f:
            record = f.read()
        self.assertEqual(len(record), 101)
        self.assertTrue(all(chr(b).isalpha() for b in record))

        ini = configparser.ConfigParser(interpolation=None, strict=True)
        with open(os.path.join(run.user_folder, "MenuSettings.ini"), encoding="utf-8") as f:
            ini.read_file(f)
        general = ini["GENERAL"]
        for key in ("MAIN_MENU", "MAIN_MENU_WIDTH", "MAIN_MENU_HEIGHT", "MAIN_MENU_LEFT", "MAIN_MENU_TOP"):
            self.assertRegex(general[key], r"^-?\d+$", key)
        self.assertEqual(general["MAIN_MENU"], "1")  # it started on the Borehole Manager tab
        self.assertGreater(int(general["MAIN_MENU_WIDTH"]), 0)
        for key in ("DISPLAY_PROJECT_SETTINGS", "ADVANCED_SIZE_OPS"):
            self.assertIn(general[key], ("0", "1"), key)
        # With no stored project the program starts in the Samples folder.
        samples = os.path.join(run.home, "Documents", "Orvane2006", "Samples")
        self.assertEqual(general["PROJECT_FOLDER"], samples)
        self.assertTrue(os.path.isdir(samples))
        self.assertEqual(general["ATD_FILE_NAME"], samples + "/Untitled.atd")
        # The project database, read by the sqlite3 program.
        db = os.path.join(samples, "Samples.sqlite")
        out = subprocess.run(["sqlite3", db, "PRAGMA integrity_check; SELECT name FROM sqlite_master "
                              "WHERE type = 'table' AND name = 'ProjectInfo';"],
                             capture_output=True, text=True, check=True).stdout.split()
        self.assertEqual(out, ["ok", "ProjectInfo"])

    def test_main_program(self):
        run, product, log = self.run_and_close()
        self.assertTrue(os.path.isdir(run.user_folder))
        self.check_first_start_defaults(run)
        self.check_log(run, product, log)
        self.check_close_files(run, product)

    def check_first_start_defaults(self, run):
        # A new settings file holds the menu definitions' defaults ...
        ini = configparser.ConfigParser(interpolation=None)
        ini.read(os.path.join(run.user_folder, "MenuSettings.ini"), encoding="utf-8")
        self.assertEqual(ini["GENERAL"]["MAIN_MENU_FULLSCREEN"], "1")
        self.assertEqual(ini["TABLES"]["COLOR_NAME_TABLE"], run.user_folder + "/color_names.tab")
        # ... and MenuItems.tmp their kinds, in 88-byte records.
        with open(os.path.join(run.user_folder, "MenuItems.tmp"), "rb") as f:
            data = f.read()
        self.assertGreater(len(data), 0)
        self.assertEqual(len(data) % 88, 0)
        records = {}
        for offset in range(0, len(data), 88):
            slen, section, klen, key, zero, kind = struct.unpack_from("<B40sB40sHi", data, offset)
            self.assertEqual(zero, 0)
            records[(section[:slen].decode(), key[:klen].decode())] = kind
        self.assertEqual(records[("GENERAL", "MAIN_MENU_FULLSCREEN")], 1)  # boolean
        self.assertEqual(records[("GENERAL", "MAIN_MENU_WIDTH")], 4)       # integer

    def test_other_executable_name(self):
        run, product, log = self.run_and_close("GEOUTIL")
        self.check_log(run, product, log)
        self.check_close_files(run, product)
        self.assertFalse(os.path.exists(os.path.join(run.user_folder, "OV2006.CN1")))
        self.assertFalse(os.path.exists(os.path.join(run.user_folder, "OV2006_Log.txt")))

    def test_settings_survive_a_second_run(self):
        run = ProgramRun(os.environ["OV2006"])
        self.addCleanup(run.cleanup)
        log = os.path.join(run.user_folder, "OV2006_Log.txt")
        ini_path = os.path.join(run.user_folder, "MenuSettings.ini")
        run.mark_system_files_current()
        with open(ini_path, "w") as f:
            f.write("[General]\nMain_Menu=2\nmain_menu_left=-40\nMAIN_MENU_TOP=10\n"
                    "MAIN_MENU_WIDTH=700\nMAIN_MENU_HEIGHT=500\nMAIN_MENU_FULLSCREEN=0\n"
                    "[OTHER]\nKEY=kept value\n")
        run.start()
        run.wait_for_file_text(log, "User Directory = ")
        rc, out = run.terminate()
        self.assertEqual(rc, 0, out)
        ini = configparser.ConfigParser(interpolation=None, strict=True)
        ini.read(ini_path, encoding="utf-8")
        # Keys are matched without regard to case, so no key appears twice,
        # and the utilities tab stored at the last close is the start tab.
        self.assertEqual(ini["General"]["MAIN_MENU"], "2")
        self.assertEqual(ini["General"]["MAIN_MENU_LEFT"], "0")
        self.assertEqual(ini["OTHER"]["KEY"], "kept value")

    def test_a_user_folder_that_cannot_be_written_ends_with_status_1_and_says_why(self):
        # A read-only home; root, whom permissions do not stop, runs the
        # program as nobody.
        run = ProgramRun(os.environ["OV2006"])
        self.addCleanup(run.cleanup)
        runtime = os.path.join(run.home, "runtime")
        os.mkdir(runtime, 0o700)
        command = [run.executable, "/HIDE"]
        if os.geteuid() == 0:
            os.chown(runtime, 65534, 65534)
            command = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"] + command
        self.addCleanup(os.chmod, run.home, 0o700)
        os.chmod(run.home, 0o555)
        env = run.env()
        env["XDG_RUNTIME_DIR"] = runtime
        done = subprocess.run(command, env=env, capture_output=True, text=True, timeout=60, cwd=run.home)
        self.assertEqual(done.returncode, 1, done.stdout + done.stderr)
        self.assertIn("OV2006: Cannot create the log file", done.stderr)
        self.assertIn(run.home, done.stderr)

    def test_a_project_folder_that_cannot_be_made_falls_back_to_samples(self):
        run = ProgramRun(os.environ["OV2006"])
        self.addCleanup(run.cleanup)
        run.mark_system_files_current()
        blocker = os.path.join(run.home, "not_a_folder")
        with open(blocker, "w") as f:
            f.write("x")
        with open(os.path.join(run.user_folder, "MenuSettings.ini"), "w") as f:
            f.write("[GENERAL]\nPROJECT_FOLDER=%s/Project\n" % blocker)
        run.start()
        run.wait_for_file_text(os.path.join(run.user_folder, "OV2006_Log.txt"), "User Directory = ")
        rc, out = run.terminate()
        self.assertEqual(rc, 0, out)
        ini = configparser.ConfigParser(interpolation=None)
        ini.read(os.path.join(run.user_folder, "MenuSettings.ini"), encoding="utf-8")
        samples = os.path.join(run.home, "Documents", "Orvane2006", "Samples")
        self.assertEqual(ini["GENERAL"]["PROJECT_FOLDER"], samples)
        self.assertTrue(os.path.exists(os.path.join(samples, "Samples.sqlite")))

    def test_a_new_project_folder_gets_its_database(self):
        run = ProgramRun(os.environ["OV2006"])
        self.addCleanup(run.cleanup)
        run.mark_system_files_current()
        project = os.path.join(run.home, "Wells")
        with open(os.path.join(run.user_folder, "MenuSettings.ini"), "w") as f:
            f.write("[GENERAL]\nPROJECT_FOLDER=%s\n" % project)
        run.start()
        run.wait_for_file_text(os.path.join(run.user_folder, "OV2006_Log.txt"), "User Directory = ")
        rc, out = run.terminate()
        self.assertEqual(rc, 0, out)
        out = subprocess.run(["sqlite3", os.path.join(project, "Wells.sqlite"), "PRAGMA integrity_check;"],
                             capture_output=True, text=True, check=True).stdout.strip()
        self.assertEqual(out, "ok")


if __name__ == "__main__":
    unittest.main()
