"""OV2006 on a private X server, where its messages are shown and wait for
an answer: a SIGTERM while the first start's question about the old menu
settings waits, before the main window exists, ends the program."""
import os
import shutil
import signal
import subprocess
import time
import unittest

from ov_run import ProgramRun, private_x_server


def top_level_names(display):
    """The names of the X server's top-level windows (xwininfo)."""
    done = subprocess.run(["xwininfo", "-root", "-children"], env=dict(os.environ, DISPLAY=display),
                          capture_output=True, text=True)
    return [line.split('"')[1] for line in done.stdout.splitlines() if line.count('"') >= 2]


class StartupSigterm(unittest.TestCase):
    def setUp(self):
        if shutil.which("Xvfb") is None or shutil.which("xwininfo") is None:
            self.skipTest("Xvfb or xwininfo is not installed")
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.xvfb = None
        self.addCleanup(self.stop_xvfb)

    def stop_xvfb(self):
        if self.xvfb:
            self.xvfb.terminate()
            self.xvfb.wait()
            self.xvfb = None

    def start_program(self, env):
        """Starts OV2006 on a private X server that answers. X servers of
        other test runs on this machine take display numbers of their own
        meanwhile, so a server that cannot be reached is started anew."""
        for attempt in range(5):
            self.stop_xvfb()
            self.xvfb, self.display = private_x_server()
            end = time.monotonic() + 10
            while time.monotonic() < end and self.xvfb.poll() is None:
                if subprocess.run(["xwininfo", "-root"], env=dict(os.environ, DISPLAY=self.display),
                                  capture_output=True).returncode == 0:
                    break
                time.sleep(0.1)
            else:
                continue
            before = set(top_level_names(self.display))
            proc = subprocess.Popen([self.run_.executable], env=dict(env, DISPLAY=self.display),
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            time.sleep(0.5)
            if proc.poll() is None:
                return proc, before
            out = proc.stdout.read()
            if b"could not connect to display" not in out:
                self.fail("OV2006 ended at its start: %r" % out)
        self.fail("no private X server could be reached")

    def test_sigterm_while_the_first_start_asks_ends_the_program(self):
        # Settings of an earlier installation and no record of a finished
        # copy: the first start asks whether to keep a backup of them.
        os.makedirs(self.run_.user_folder)
        with open(os.path.join(self.run_.user_folder, "MenuSettings.ini"), "w") as f:
            f.write("[BORDER]\nWESTERN_TITLE=kept\n")
        env = self.run_.env()
        for name in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY"):
            env.pop(name, None)
        self.run_.proc, before = self.start_program(env)
        # The question is up: a window of its own on the screen, while the
        # log (opened after the copy) does not exist yet.
        end = time.monotonic() + 60
        shown = []
        while time.monotonic() < end and not shown:
            self.assertIsNone(self.run_.proc.poll(), self.run_.proc.stdout.read() if self.run_.proc.poll() is not None else "")
            shown = [n for n in top_level_names(self.display) if n not in before and n]
            time.sleep(0.2)
        self.assertTrue(shown, "no window came up")
        time.sleep(1)
        self.assertFalse(os.path.exists(os.path.join(self.run_.user_folder, "OV2006_Log.txt")))
        self.assertIsNone(self.run_.proc.poll())

        self.run_.proc.send_signal(signal.SIGTERM)
        try:
            self.run_.proc.communicate(timeout=20)
        except subprocess.TimeoutExpired:
            self.fail("the program kept waiting after SIGTERM; windows: %r" % top_level_names(self.display))
        self.assertEqual(self.run_.proc.returncode, -signal.SIGTERM)
        # The settings it asked about are as they were.
        with open(os.path.join(self.run_.user_folder, "MenuSettings.ini")) as f:
            self.assertEqual(f.read(), "[BORDER]\nWESTERN_TITLE=kept\n")


if __name__ == "__main__":
    unittest.main()
