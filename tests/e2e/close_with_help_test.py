"""The program ends when its main window closes, with its Help window open,
on a private X server (Xvfb) where the windows really show."""
import os
import re
import subprocess
import time
import unittest

from ov_run import ProgramRun
from plot_clipboard_test import XServer


class CloseWithHelpOpen(unittest.TestCase):
    def test_sigterm_ends_the_program_with_its_help_window_open(self):
        run = ProgramRun(os.environ["OV2006"])
        self.addCleanup(run.cleanup)
        # A first run without a display writes the default settings; the
        # second asks for the help contents at start-up.
        run.start()
        log = os.path.join(run.user_folder, "OV2006_Log.txt")
        run.wait_for_file_text(log, "User Directory = ")
        rc, out = run.terminate()
        self.assertEqual(rc, 0, out)
        # The file is changed line by line, the rest of it kept as written.
        settings = os.path.join(run.user_folder, "MenuSettings.ini")
        with open(settings, encoding="utf-8", newline="") as f:
            text = f.read()
        for key in ("SHOW_HELP", "MAIN_MENU_FULLSCREEN"):
            text = re.sub(r"(?m)^%s=.*$" % key, "", text)
        text = text.replace("[GENERAL]", "[GENERAL]\r\nSHOW_HELP=1\r\nMAIN_MENU_FULLSCREEN=0", 1)
        with open(settings, "w", encoding="utf-8", newline="") as f:
            f.write(text)
        with XServer() as x:
            run.extra_env = {"DISPLAY": x.display, "QT_QPA_PLATFORM": "xcb"}
            run.start()
            self.wait_for_window(x.display, "Orvane/2006 Help")
            rc, out = run.terminate()
        self.assertEqual(rc, 0, out)

    def wait_for_window(self, display, title):
        """Polls the X server's window list (xwininfo) until a window has the title
        (a loaded machine can take long to start the program on a new server)."""
        end = time.monotonic() + 90
        while time.monotonic() < end:
            tree = subprocess.run(["xwininfo", "-root", "-tree", "-display", display],
                                  capture_output=True, text=True).stdout
            if '"%s"' % title in tree:
                return
            time.sleep(0.1)
        self.fail("no window titled %r appeared" % title)


if __name__ == "__main__":
    unittest.main()
