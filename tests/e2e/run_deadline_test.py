"""A module that runs past its deadline ends itself and leaves no home behind."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))

# A module cut short: one run whose program (sleep) is still going when
# the deadline of one second comes.
CUT_SHORT = """
import sys, time
sys.path.insert(0, %r)
import ov_run
run = ov_run.ProgramRun("/bin/sleep")
run.start("60")
print(run.home, run.proc.pid, flush=True)
time.sleep(60)
""" % HERE


class RunDeadline(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="ov_deadline_")
        self.addCleanup(shutil.rmtree, self.tmp, ignore_errors=True)

    def test_the_module_kills_its_programs_and_removes_their_homes_at_the_deadline(self):
        env = dict(os.environ, OV_E2E_DEADLINE="1", TMPDIR=self.tmp)
        # In a session of its own, so that a failed run leaves no process.
        child = subprocess.Popen([sys.executable, "-c", CUT_SHORT], env=env, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, text=True, start_new_session=True)
        try:
            out, err = child.communicate(timeout=30)
        finally:
            try:
                os.killpg(child.pid, 9)
            except ProcessLookupError:
                pass
            child.communicate()
        home, pid = out.split()
        self.assertEqual(child.returncode, 1, err)
        self.assertIn("ran past its deadline of 1 s", err)
        self.assertTrue(home.startswith(self.tmp), home)
        self.assertFalse(os.path.exists(home))
        self.assertEqual(os.listdir(self.tmp), [])
        # The program was killed: gone, or a zombie that its new parent
        # has not reaped yet.
        try:
            with open("/proc/%s/stat" % pid) as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
        except FileNotFoundError:
            state = "gone"
        if state not in ("gone", "Z"):
            os.kill(int(pid), 9)
            self.fail("the program of the run cut short is still running (%s)" % state)

    def test_without_a_deadline_a_module_runs_on(self):
        env = dict(os.environ, TMPDIR=self.tmp)
        env.pop("OV_E2E_DEADLINE", None)
        script = "import sys, time; sys.path.insert(0, %r); import ov_run; time.sleep(2); print('ran on')" % HERE
        done = subprocess.run([sys.executable, "-c", script], env=env, capture_output=True, text=True, timeout=30)
        self.assertEqual((done.returncode, done.stdout), (0, "ran on\n"), done.stderr)


if __name__ == "__main__":
    unittest.main()
