"""Runs a built program in a temporary HOME with no display."""
import locale
import os
import re
import shutil
import json
import signal
import subprocess
import sys
import tempfile
import time
import unittest


# The shared fixture project of the end-to-end runs (its head says what it holds).
FIXTURE_PROJECT = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "data", "projects",
                               "fixture_project.kcl")


def decimal_point():
    """The decimal separator of the locale that the program inherits, as
    the C library gives it: reals shown and kept in the settings use it."""
    saved = locale.setlocale(locale.LC_NUMERIC)
    try:
        locale.setlocale(locale.LC_NUMERIC, "")
        return locale.localeconv()["decimal_point"]
    finally:
        locale.setlocale(locale.LC_NUMERIC, saved)


def require_locale(test, name):
    """Fails the test when the machine lacks the locale (scripts/install-deps
    generates de_DE.UTF-8)."""
    try:
        saved = locale.setlocale(locale.LC_NUMERIC)
        locale.setlocale(locale.LC_NUMERIC, name)
        locale.setlocale(locale.LC_NUMERIC, saved)
    except locale.Error:
        test.fail("the locale %s is missing (scripts/install-deps generates it)" % name)


def replace_setting(ini, key, value):
    """Gives the first line of the key in the settings file the value: for
    the settings that command files cannot define (the Tables tab's)."""
    with open(ini, encoding="utf-8", newline="") as f:
        text = f.read()
    start = text.index("\n" + key + "=") + 1
    end = text.index("\n", start)
    if text[end - 1] == "\r":
        end -= 1
    with open(ini, "w", encoding="utf-8", newline="") as f:
        f.write(text[:start] + key + "=" + value + text[end:])


def gdal_grid_statistics(grid, xyz):
    """STATISTICS_MINIMUM, _MAXIMUM and _MEAN of gdalinfo -stats over a grid
    as the grid reader gives it (ncols, nrows, xmin, ymin, xspacing,
    yspacing, nodes[i][j]), written as "x y z" lines, rows from the north,
    to the file xyz, which is removed again with GDAL's side file."""
    ncols, nrows, xmin, ymin, xs, ys, nodes = grid
    try:
        with open(xyz, "w") as f:
            for j in reversed(range(nrows)):
                for i in range(ncols):
                    f.write("%r %r %r\n" % (xmin + i * xs, ymin + j * ys, nodes[i][j]))
        done = subprocess.run(["gdalinfo", "-stats", xyz], capture_output=True, text=True, timeout=60)
        if done.returncode != 0:
            raise AssertionError(done.stderr)
        return {k: float(v) for k, v in re.findall(r"STATISTICS_(MINIMUM|MAXIMUM|MEAN)=(\S+)", done.stdout)}
    finally:
        for path in [xyz, xyz + ".aux.xml"]:
            if os.path.exists(path):
                os.remove(path)


def private_runtime_folder(home):
    """A runtime folder for Qt inside the run's HOME (mode 0700), so that
    the program makes none of its own under TMPDIR."""
    folder = os.path.join(home, "runtime")
    os.makedirs(folder, mode=0o700, exist_ok=True)
    return folder


# The runs whose program may still be going or whose home is still there.
_live_runs = set()


def _end_at_deadline(signum, frame):
    """Ends the module before CTest kills it at its time-out: CTest's kill
    cannot be caught, so the homes of the runs it cut short would stay in
    TMPDIR. The programs still going are killed and their homes removed.

    Popen.wait is not called here: the signal may come while the test waits
    for that program and holds the Popen's lock."""
    for run in list(_live_runs):
        if run.proc and run.proc.returncode is None:
            try:
                os.kill(run.proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            # Dead once it is a zombie (or reaped): it writes nothing more.
            end = time.monotonic() + 5
            while time.monotonic() < end:
                try:
                    with open("/proc/%d/stat" % run.proc.pid) as f:
                        if f.read().rsplit(")", 1)[1].split()[0] == "Z":
                            break
                except (FileNotFoundError, ProcessLookupError):
                    break
                time.sleep(0.01)
        shutil.rmtree(run.home, ignore_errors=True)
    sys.stderr.write("ov_run: the module ran past its deadline of %s s; its programs were ended and their homes "
                     "removed\n" % os.environ.get("OV_E2E_DEADLINE"))
    sys.stderr.flush()
    os._exit(1)


# OV_E2E_DEADLINE: seconds the module may run (tests/e2e/CMakeLists.txt
# sets it a little below the CTest time-out).
if int(os.environ.get("OV_E2E_DEADLINE", "0") or 0) > 0:
    signal.signal(signal.SIGALRM, _end_at_deadline)
    signal.alarm(int(os.environ["OV_E2E_DEADLINE"]))


def private_x_server(screen="1024x768x24"):
    """Starts Xvfb on a free display: (its process, the DISPLAY text).

    -noreset: by default the server resets when its last client leaves, and
    a client that connects during the reset cannot open the display; a probe
    (xclip -o, import) that ends before the program under test has connected
    would make that program fail now and then."""
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", screen, "-nolisten", "tcp",
                             "-noreset"],
                            pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        return xvfb, ":" + f.readline().strip()


def fixture_project_lines():
    """The lines of the shared fixture project's command file."""
    with open(FIXTURE_PROJECT, newline="") as f:
        return f.read().replace("\r\n", "\n").rstrip("\n").split("\n")


def assert_no_sql_error(test, log):
    """Fails the test when an SQL: block of the run (the fixture's, or one
    that a test adds to it) was refused by the database: the program logs
    the refusal and goes on, so a test would go on with a project that
    lacks the rows it was meant to hold. log is the log's text or lines."""
    lines = log.split("\r\n") if isinstance(log, str) else log
    test.assertEqual([line for line in lines if "KCL/SQL Error" in line], [])


class ProgramRun:
    def __init__(self, executable, name=None):
        self.home = tempfile.mkdtemp(prefix="ov_e2e_")
        _live_runs.add(self)
        self.executable = executable
        if name:
            # The same program under another file name: a copy in its own folder.
            folder = os.path.join(self.home, "prog")
            os.makedirs(folder)
            self.executable = os.path.join(folder, name)
            shutil.copy2(executable, self.executable)
        self.user_folder = os.path.join(self.home, "Documents", "Orvane2006", "System")
        self.proc = None
        # Variables set for the program beyond the inherited environment.
        self.extra_env = {}

    def mark_system_files_current(self):
        """Writes Version.txt for the executable, as a finished first-run copy does."""
        t = time.localtime(os.stat(self.executable).st_mtime)
        dos = ((t.tm_year - 1980) << 25) | (t.tm_mon << 21) | (t.tm_mday << 16) | \
              (t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec // 2)
        os.makedirs(self.user_folder, exist_ok=True)
        with open(os.path.join(self.user_folder, "Version.txt"), "w") as f:
            f.write("%d\r\n" % dos)

    def env(self):
        env = dict(os.environ)
        env["HOME"] = self.home
        env["XDG_RUNTIME_DIR"] = private_runtime_folder(self.home)
        env["QT_QPA_PLATFORM"] = "offscreen"
        # A crash writes its call stack to the output the tests show.
        env["OV_FATAL_BACKTRACE"] = "1"
        env.pop("XDG_CONFIG_HOME", None)
        env.pop("XDG_DOCUMENTS_DIR", None)
        env.update(self.extra_env)
        return env

    def start(self, *args):
        self.proc = subprocess.Popen([self.executable, *args], env=self.env(),
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT)

    def wait_for_file_text(self, path, text, timeout=30):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if os.path.exists(path):
                with open(path, "rb") as f:
                    if text.encode() in f.read():
                        return
            if self.proc.poll() is not None:
                raise AssertionError("program ended early: %r" % self.proc.stdout.read())
            time.sleep(0.05)
        raise AssertionError("%s never got %r" % (path, text))

    def run_command_file(self, path, text, timeout=60):
        """Writes the command file (CR LF line ends), runs it with /HIDE until
        the log shows the EXIT: command and the settings saved after it, and
        ends the program. Returns its exit code, its output and the log."""
        with open(path, "w", newline="") as f:
            f.write(text.replace("\n", "\r\n"))
        log = os.path.join(self.user_folder, "OV2006_Log.txt")
        # Every start appends to the log: this run's lines are those after
        # what the log held before it.
        before = os.path.getsize(log) if os.path.exists(log) else 0
        self.start(path, "/HIDE")
        body = ""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if os.path.exists(log):
                with open(log, "rb") as f:
                    f.seek(before)
                    body = f.read().decode("utf-8", errors="replace")
                if 'Primary Command = "EXIT:"' in body and "Done saving menu settings." in body:
                    break
            if self.proc.poll() is not None:
                break
            time.sleep(0.05)
        rc, out = self.terminate()
        return rc, out, body

    def run_on_fixture_project(self, path, lines, timeout=110):
        """run_command_file of the fixture project's lines (which make the
        project "fixture" beside the command file), then the lines and EXIT:."""
        return self.run_command_file(path, "\n".join(fixture_project_lines() + lines + ["EXIT:", ""]),
                                     timeout=timeout)

    def wait_for_exit(self, timeout=60):
        """Waits for the program to end by itself; its exit code and output.
        A program still running after timeout is killed and the wait raises
        subprocess.TimeoutExpired."""
        try:
            out, _ = self.proc.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.communicate()
            raise
        return self.proc.returncode, out

    def terminate(self, timeout=30):
        self.proc.send_signal(signal.SIGTERM)
        try:
            out, _ = self.proc.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            raise
        return self.proc.returncode, out

    def cleanup(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        shutil.rmtree(self.home, ignore_errors=True)
        _live_runs.discard(self)


LOG_LINE = re.compile(r"^-?\d+\.\d{5}:-?\d+: (.*) MemLoad=\d{1,3}%$", re.S)
# The first line of every start's part of the log.
LOG_HEADER = re.compile(r"^\w+ Execution Log \(AllocMemCount/AllocMem/Description\)$")


class CommandFileLog:
    """For test cases that run command files: self.run_ is the ProgramRun
    and self.log its execution log."""

    def log_lines(self):
        with open(self.log, "rb") as f:
            lines = f.read().decode("utf-8").split("\r\n")
        bodies = []
        for line in lines[1:-1]:
            if LOG_HEADER.match(line):
                continue  # a later start's header
            m = LOG_LINE.match(line)
            self.assertIsNotNone(m, "log line out of format: %r" % line)
            bodies.append(m.group(1))
        return bodies

    def run_commands(self, name, lines):
        """Writes the lines as the command file name in self.project (after
        its PROJECT: line, before EXIT:), runs it with /HIDE until its end and
        gives the log's lines; an earlier run's log is removed first."""
        if os.path.exists(self.log):
            os.remove(self.log)
        path = os.path.join(self.project, name)
        with open(path, "w", newline="") as f:
            f.write("\r\n".join(["PROJECT: %s" % self.project] + lines + ["EXIT:", ""]))
        self.run_.start(path, "/HIDE")
        self.wait_for_end_of_run()
        rc, out = self.run_.terminate()
        self.assertEqual(rc, 0, out)
        return self.log_lines()

    def run_to_halt_file(self, path, lines):
        """Writes the lines and HALT: as the command file path, runs it with
        /HIDE until the program ends and gives its exit status, its output,
        the log's lines and the log's lines that say a line failed; an
        earlier run's log is removed first. Line n of the file is lines[n-1]."""
        if os.path.exists(self.log):
            os.remove(self.log)
        with open(path, "w", newline="") as f:
            f.write("\r\n".join(lines + ["HALT:", ""]))
        self.run_.start(path, "/HIDE")
        rc, out = self.run_.wait_for_exit(110)
        log = self.log_lines()
        return rc, out, log, [line for line in log if line.endswith(" failed.")]

    def wait_for_end_of_run(self, last_line='<<KCL>>Primary Command = "EXIT:"', timeout=60):
        """Waits until the run has saved the settings after the log line that ends it."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if os.path.exists(self.log):
                lines = self.log_lines()
                if last_line in lines:
                    after = lines[lines.index(last_line):]
                    if "Done saving menu settings." in after:
                        return
            if self.run_.proc.poll() is not None:
                self.fail("program ended early: %r" % self.run_.proc.stdout.read())
            time.sleep(0.05)
        self.fail("the command file never ended")


SOURCE_FOLDER = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FIXTURE_PROJECT = os.path.join(SOURCE_FOLDER, "tests", "data", "projects", "fixture_project.kcl")
PLOT_DECODER = os.path.join(SOURCE_FOLDER, "tests", "plotfile", "decode_plot.py")


class FixtureProjectRuns(CommandFileLog):
    """For test cases that run command files on the shared fixture project
    in self.runs/fixture."""

    def set_up_fixture_runs(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.log = os.path.join(self.run_.user_folder, "OV2006_Log.txt")
        self.runs = os.path.join(self.run_.home, "runs")
        self.project = os.path.join(self.runs, "fixture")
        os.makedirs(self.project)

    def run_fixture_commands(self, lines, make_project=True, timeout=60, name="run.kcl", line_fails=False):
        """Runs the lines after the fixture's (or, once the project is made,
        after opening it), with the plot window and the viewer off, and gives
        the log's lines. With line_fails a line of them is to fail: the
        program then ends by itself with status 1."""
        if os.path.exists(self.log):
            os.remove(self.log)
        fixture = fixture_project_lines() if make_project else ["PROJECT: fixture"]
        path = os.path.join(self.runs, name)
        with open(path, "w", newline="") as f:
            f.write("\r\n".join(fixture + ["DEFINE: GENERAL 2D_DISPLAY no", "DEFINE: GENERAL 3D_DISPLAY no"] +
                                lines + ["EXIT:", ""]))
        self.run_.start(path, "/HIDE")
        if line_fails:
            rc, out = self.run_.wait_for_exit(timeout)
            self.assertEqual(rc, 1, out)
        else:
            self.wait_for_end_of_run(timeout=timeout)
            rc, out = self.run_.terminate()
            self.assertEqual(rc, 0, out)
        lines = self.log_lines()
        assert_no_sql_error(self, lines)
        return lines

    def write(self, name, lines):
        """Writes the lines (CR LF line ends) as runs/name; its path."""
        path = os.path.join(self.runs, name)
        with open(path, "w", newline="") as f:
            f.write("\r\n".join(lines + [""]))
        return path

    def use_xy_table(self, vertices):
        """Writes the vertices as the xy table runs/xy.tab (whole numbers
        read alike in every locale) and names it in TABLES XY_TABLE of the
        settings a first run has left."""
        table = os.path.join(self.runs, "xy.tab")
        with open(table, "w", newline="") as f:
            f.write("X\tY\r\n" + "".join("%g\t%g\r\n" % v for v in vertices))
        self.replace_settings_line("XY_TABLE", table)

    def replace_settings_line(self, key, value):
        """Gives the line key= of the settings file that a first run has
        left the value."""
        replace_setting(os.path.join(self.run_.user_folder, "MenuSettings.ini"), key, value)

    def sqlite(self, sql):
        """The sqlite3 program's text output of the SQL on the fixture
        project's database."""
        done = subprocess.run(["sqlite3", os.path.join(self.project, "fixture.sqlite"), sql],
                              capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        return done.stdout

    @staticmethod
    def red_axes(records):
        """Each red vertical polyline or line of the decoded records (the
        2D logs' axes): (x, top), rounded to 3 decimals, sorted."""
        axes = []
        for r in records:
            f = r.get("fields", {})
            if r.get("kind") == "polyline" and f.get("line_type.colour") == 255:
                pts = r["blob"]
                if pts and all(abs(p[0] - pts[0][0]) < 1e-9 for p in pts):
                    axes.append((round(pts[0][0], 3), round(max(p[1] for p in pts), 3)))
            elif r.get("kind") == "line" and f.get("line_type.colour") == 255 and abs(f["x1"] - f["x2"]) < 1e-9:
                axes.append((round(f["x1"], 3), round(max(f["y1"], f["y2"]), 3)))
        return sorted(set(axes))

    def decode_plot(self, plot):
        """The records of a plot file as the outside decoder reads them."""
        done = subprocess.run(["/usr/bin/python3", PLOT_DECODER, plot], capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        decoded = json.loads(done.stdout)
        self.assertIsNone(decoded["error"])
        return decoded["records"]


class FixtureProjectTest(unittest.TestCase):
    """A program run in a temporary HOME whose project "fixture" (made by
    the fixture project's lines) lies in self.project under self.runs."""

    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.runs = os.path.join(self.run_.home, "runs")
        self.project = os.path.join(self.runs, "fixture")
        os.makedirs(self.project)

    def run_on_fixture(self, name, lines, timeout):
        """Runs the command file of that name under self.runs; fails the test
        on a non-zero exit and returns the log."""
        rc, out, log = self.run_.run_on_fixture_project(os.path.join(self.runs, name), lines, timeout=timeout)
        self.assertEqual(rc, 0, out)
        assert_no_sql_error(self, log)
        return log
