"""OV2006 started with a command file where no display can be opened: no
DISPLAY, no WAYLAND_DISPLAY and no QT_QPA_PLATFORM, as on a server or in a
cron job. The program chooses the offscreen platform itself."""
import configparser
import os
import signal
import subprocess
import time
import unittest

from ov_run import CommandFileLog, ProgramRun


class NoDisplayRun(ProgramRun):
    def env(self):
        env = super().env()
        for name in ("QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"):
            env.pop(name, None)
        return env


class BatchRuns(CommandFileLog, unittest.TestCase):
    def setUp(self):
        self.run_ = NoDisplayRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.run_.mark_system_files_current()
        self.log = os.path.join(self.run_.user_folder, "OV2006_Log.txt")
        self.folder = os.path.join(self.run_.home, "jobs")
        os.makedirs(self.folder)

    def write_job(self, text, name="job.kcl"):
        path = os.path.join(self.folder, name)
        with open(path, "w", newline="") as f:
            f.write(text.replace("\n", "\r\n"))
        return path

    def wait(self, timeout=60):
        try:
            out, _ = self.run_.proc.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.run_.proc.kill()
            self.fail("the program did not end")
        return self.run_.proc.returncode, out

    def settings(self):
        ini = configparser.ConfigParser(interpolation=None, strict=True)
        ini.optionxform = str
        with open(os.path.join(self.run_.user_folder, "MenuSettings.ini"), encoding="utf-8") as f:
            ini.read_file(f)
        return ini

    def test_a_job_runs_on_the_offscreen_platform_and_says_so(self):
        job = self.write_job("DEFINE: GENERAL V_RESOLUTION 41\nEXIT:\n")
        self.run_.start(job, "/HIDE")
        self.wait_for_end_of_run()
        lines = self.log_lines()
        self.assertIn("No display could be opened: the command file runs in batch mode on the offscreen "
                      "platform, with no window shown.", lines)
        self.assertIn("DEFINE GENERAL V_RESOLUTION 41 (Integer)", lines)
        # Without HALT: the program stays open until it is asked to end.
        time.sleep(0.5)
        self.assertIsNone(self.run_.proc.poll())
        rc, out = self.run_.terminate()
        self.assertEqual(rc, 0, out)
        self.assertEqual(self.settings()["GENERAL"]["V_RESOLUTION"], "41")

    def test_halt_ends_at_once_without_saving_the_run_s_settings(self):
        job = self.write_job("DEFINE: GENERAL V_RESOLUTION 42\nHALT:\nDEFINE: GENERAL V_RESOLUTION 43\n")
        self.run_.start(job, "/HIDE")
        rc, out = self.wait()
        self.assertEqual(rc, 0, out)
        lines = self.log_lines()
        self.assertIn("DEFINE GENERAL V_RESOLUTION 42 (Integer)", lines)
        self.assertNotIn("DEFINE GENERAL V_RESOLUTION 43 (Integer)", lines)
        if os.path.exists(os.path.join(self.run_.user_folder, "MenuSettings.ini")):
            self.assertNotEqual(self.settings()["GENERAL"].get("V_RESOLUTION"), "42")

    def test_halt_leaves_the_project_as_its_one_file(self):
        # The run opens (and so makes) the project and writes to it; HALT:
        # ends the program with the database closed, so that neither log
        # of its journal stays beside it and sqlite3 reads what was written.
        project = os.path.join(self.folder, "Halted")
        os.makedirs(project)
        job = self.write_job("PROJECT: %s\nSQL:\nINSERT INTO Location (Name, Easting, Northing, Elevation) "
                             "VALUES ('H-1', 10, 20, 30)\nSQL-END\nHALT:\n" % project)
        self.run_.start(job, "/HIDE")
        rc, out = self.wait()
        self.assertEqual(rc, 0, out)
        self.assertEqual(sorted(n for n in os.listdir(project) if os.path.isfile(os.path.join(project, n))),
                         ["Halted.sqlite"])
        done = subprocess.run(["sqlite3", os.path.join(project, "Halted.sqlite"), "SELECT Name FROM Location"],
                              capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stdout.split(), ["H-1"])

    def test_a_missing_command_file_ends_the_program_with_a_failure(self):
        missing = os.path.join(self.folder, "missing.kcl")
        self.run_.start(missing, "/HIDE")
        rc, out = self.wait(timeout=30)
        self.assertNotEqual(rc, 0, out)
        self.assertNotEqual(rc, -signal.SIGABRT, out)
        lines = self.log_lines()
        self.assertIn('ERROR: Cannot open file "%s".' % missing, lines)
        self.assertIn("The command file could not be run; the program ends.", lines)

    def test_a_binary_file_is_refused_and_ends_the_program_with_a_failure(self):
        path = os.path.join(self.folder, "picture.kcl")
        with open(path, "wb") as f:
            f.write(b"DEFINE: GENERAL V_RESOLUTION 44\r\n\x89PNG\r\n\x1a\n\0\0\0\rIHDR")
        self.run_.start(path, "/HIDE")
        rc, out = self.wait(timeout=30)
        self.assertNotEqual(rc, 0, out)
        lines = self.log_lines()
        self.assertIn('ERROR: The command file "%s" was not run: its line 4 holds a NUL byte, which no '
                      'command file holds.' % path, lines)
        self.assertNotIn("DEFINE GENERAL V_RESOLUTION 44 (Integer)", lines)

    def test_a_run_that_stops_on_a_failed_line_ends_the_program_with_a_failure(self):
        # A file where a folder should be: no project can be made there.
        blocker = os.path.join(self.folder, "blocker")
        with open(blocker, "w") as f:
            f.write("x")
        cases = [
            ("PROJECT: %s/Proj\nDEFINE: GENERAL V_RESOLUTION 45\n" % blocker,
             'the project "%s/Proj" could not be opened; the command file ends here.' % blocker),
            # Unattended, MENU: shows no dialog, but its check still refuses
            # an existing grid that is not there.
            ("DEFINE: GRIDMAP CREATE_NEW_GRID F\nDEFINE: GRIDMAP OLD_GRID_NAME %s/none.grd\nMENU: GRIDMAP\n"
             "DEFINE: GENERAL V_RESOLUTION 45\n" % self.folder,
             "MENU: GRIDMAP in line 3 was cancelled or its options were refused: the command file stops here."),
        ]
        for text, why in cases:
            with self.subTest(text=text):
                job = self.write_job(text)
                self.run_.start(job, "/HIDE")
                rc, out = self.wait(timeout=60)
                self.assertEqual(rc, 1, out)
                log = "\n".join(self.log_lines())
                self.assertIn(why, log)
                self.assertIn("The command file stopped on an error; the program ends.", log)
                self.assertNotIn("DEFINE GENERAL V_RESOLUTION 45 (Integer)", log)

    def test_without_a_display_or_a_command_file_the_program_says_why_it_cannot_start(self):
        self.run_.start()
        rc, out = self.wait(timeout=30)
        self.assertEqual(rc, 1, out)
        self.assertIn(b"no display could be opened", out)

    def test_sigterm_ends_a_run_after_its_line_under_way_and_the_program_closes(self):
        # Long enough that the signal comes while the run is under way.
        job = self.write_job("DEFINE: GENERAL V_RESOLUTION 45\n" + "DEFINE: GENERAL H_MARGIN 5\n" * 1000000)
        self.run_.start(job, "/HIDE")
        self.run_.wait_for_file_text(self.log, "DEFINE GENERAL V_RESOLUTION 45 (Integer)")
        self.run_.proc.send_signal(signal.SIGTERM)
        rc, out = self.wait()
        self.assertEqual(rc, 0, out)
        lines = self.log_lines()
        stops = [l for l in lines if l.startswith("<<KCL>>The program was asked to end: the command file stops "
                                                  "after line ")]
        self.assertEqual(len(stops), 1, lines[-20:])
        self.assertTrue(stops[0].endswith(" of 1000001."), stops[0])
        # The run's end steps and then the ordinary close saved the settings.
        self.assertEqual(self.settings()["GENERAL"]["V_RESOLUTION"], "45")


if __name__ == "__main__":
    unittest.main()
