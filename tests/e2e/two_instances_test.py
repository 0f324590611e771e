"""Two OV2006 running command files at the same time on one user folder."""
import configparser
import os
import re
import signal
import subprocess
import threading
import time
import unittest

from ov_run import LOG_HEADER, LOG_LINE, ProgramRun, decimal_point

RUNS = 10
# Each program DEFINEs keys of its own: texts and reals of the menus.
TEXT_KEYS = {
    "A": [("BORDER", "WESTERN_TITLE"), ("BORDER", "EASTERN_TITLE"), ("2D_LEGEND_LITHOLOGY", "TITLE")],
    "B": [("BORDER", "SOUTHERN_TITLE"), ("BORDER", "NORTHERN_TITLE"), ("2D_LEGEND_STRATIGRAPHY", "TITLE")],
}
REAL_KEYS = {
    "A": [("BORDER", "X_MIN"), ("BORDER", "X_MAX")],
    "B": [("BORDER", "Y_MIN"), ("BORDER", "Y_MAX")],
}


def text_value(name, run):
    return "%s run %d" % (name, run)


def real_value(name, run, k):
    return 100.0 * run + k + (0.5 if name == "A" else 0.25)


class TwoPrograms(unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.run_.mark_system_files_current()
        self.ini_path = os.path.join(self.run_.user_folder, "MenuSettings.ini")

    def read_settings(self):
        ini = configparser.ConfigParser(interpolation=None, strict=True)
        ini.optionxform = str
        if os.path.exists(self.ini_path):
            with open(self.ini_path, encoding="utf-8") as f:
                ini.read_file(f)
        return ini

    def command_file(self, name, run):
        folder = os.path.join(self.run_.home, "project_" + name)
        os.makedirs(folder, exist_ok=True)
        lines = ["Run %d of program %s." % (run, name)]
        for section, key in TEXT_KEYS[name]:
            lines.append("DEFINE: %s %s %s" % (section, key, text_value(name, run)))
        for k, (section, key) in enumerate(REAL_KEYS[name]):
            lines.append("DEFINE: %s %s %r" % (section, key, real_value(name, run, k)))
        lines.append("EXIT:")
        path = os.path.join(folder, "run%d.kcl" % run)
        with open(path, "w") as f:
            f.write("\r\n".join(lines) + "\r\n")
        return path

    def saved(self, name, run):
        """Whether the settings file holds what run `run` of `name` defined."""
        section, key = TEXT_KEYS[name][0]
        try:
            return self.read_settings().get(section, key, fallback=None) == text_value(name, run)
        except configparser.Error:
            return False

    def program(self, name, failures, pids):
        try:
            for run in range(RUNS):
                proc = subprocess.Popen([self.run_.executable, self.command_file(name, run), "/HIDE"],
                                        env=self.run_.env(), stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT)
                pids.append(proc.pid)
                try:
                    # The run has ended when its values are in the file;
                    # then the program is closed the ordinary way.
                    end = time.monotonic() + 30
                    while not self.saved(name, run):
                        if proc.poll() is not None:
                            raise AssertionError("%s ended early: %r" % (name, proc.stdout.read()))
                        if time.monotonic() > end:
                            raise AssertionError("run %d of %s never saved its settings" % (run, name))
                        time.sleep(0.02)
                    proc.send_signal(signal.SIGTERM)
                    out, _ = proc.communicate(timeout=30)
                    if proc.returncode != 0:
                        raise AssertionError("%s ended with %d: %r" % (name, proc.returncode, out))
                finally:
                    if proc.poll() is None:
                        proc.kill()
                        proc.wait()
        except Exception as e:  # reported by the main thread
            failures.append("%s: %s" % (name, e))

    def test_no_define_of_either_program_is_lost(self):
        failures = []
        pids = []
        threads = [threading.Thread(target=self.program, args=(name, failures, pids)) for name in ("A", "B")]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        self.assertEqual(failures, [])

        ini = self.read_settings()
        last = RUNS - 1
        for name in ("A", "B"):
            for section, key in TEXT_KEYS[name]:
                self.assertEqual(ini[section][key], text_value(name, last), (section, key))
            for k, (section, key) in enumerate(REAL_KEYS[name]):
                # Reals are kept with the locale's decimal separator.
                value = ini[section][key].replace(decimal_point(), ".")
                self.assertEqual(float(value), real_value(name, last, k), (section, key))

        # The execution log keeps every start of both programs: a header and
        # a line naming each start, every line whole, and each run's save
        # and end.
        with open(os.path.join(self.run_.user_folder, "OV2006_Log.txt"), "rb") as f:
            lines = f.read().decode("utf-8").split("\r\n")
        self.assertEqual(lines[-1], "")
        bodies = []
        for line in lines[:-1]:
            if LOG_HEADER.match(line):
                continue
            m = LOG_LINE.match(line)
            self.assertIsNotNone(m, "log line out of format: %r" % line)
            bodies.append(m.group(1))
        self.assertEqual(sum(1 for line in lines if LOG_HEADER.match(line)), 2 * RUNS)
        started = sorted(int(re.search(r"process (\d+) on ", b).group(1)) for b in bodies if b.startswith("Start of OV2006 at "))
        self.assertEqual(started, sorted(pids))
        for name in ("A", "B"):
            for run in range(RUNS):
                kcl = os.path.join(self.run_.home, "project_" + name, "run%d.kcl" % run)
                section, key = TEXT_KEYS[name][0]
                for text in ("<<KCL>>Command file: " + kcl,
                             "DEFINE %s %s %s (String)" % (section, key, text_value(name, run))):
                    self.assertEqual(bodies.count(text), 1, text)
        # Every save begun is logged as done, at least one a run.
        self.assertGreaterEqual(bodies.count("Done saving menu settings."), 2 * RUNS)
        self.assertEqual(bodies.count("Done saving menu settings."), bodies.count("Saving menus settings."))

        # Runs without errors make no error log, and closed runs leave no
        # temporary files, records or locks behind.
        left = sorted(n for n in os.listdir(self.run_.user_folder)
                      if n.startswith(("Error", ".", "TempFiles_")) or n.endswith(".lock") and n != "Instances.lock")
        errors = ""
        for name in left:
            if name.startswith("Error"):
                with open(os.path.join(self.run_.user_folder, name), "rb") as f:
                    errors += f.read().decode("utf-8", "replace")
        self.assertEqual(left, [], errors)


if __name__ == "__main__":
    unittest.main()
