"""Objects copied with one process's plot window Copy are pasted with
another's Paste, through the X clipboard of a private X server (Xvfb).
The pasting window did not copy, so both pastes land where the objects
were, on its current layer; the saved plot is read by the outside
decoder (tests/plotfile/decode_plot.py)."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

from ov_run import private_runtime_folder
from plot_clipboard_test import SYSTEM, TOOL, XServer

DECODER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "plotfile", "decode_plot.py")


class PlotWindowClipboardAcrossProcesses(unittest.TestCase):
    def setUp(self):
        self.assertTrue(TOOL, "PLOT_CLIPBOARD_TOOL names the copy and paste tool")
        self.folder = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.folder.cleanup()

    def test_two_pastes_of_another_processes_copy_land_in_place(self):
        copied = os.path.join(self.folder.name, "copied.vs6")
        pasted = os.path.join(self.folder.name, "pasted.vs6")
        with XServer() as x:
            env = dict(os.environ, DISPLAY=x.display, QT_QPA_PLATFORM="xcb", HOME=self.folder.name,
                       XDG_RUNTIME_DIR=private_runtime_folder(self.folder.name))
            copier = subprocess.Popen([TOOL, "window-copy", SYSTEM, copied], stdout=subprocess.PIPE, text=True,
                                      env=env)
            try:
                self.assertEqual(copier.stdout.readline().strip(), "ready")
                paste = subprocess.run([TOOL, "window-paste", SYSTEM, pasted], capture_output=True, text=True,
                                       env=env, timeout=60)
                self.assertEqual(copier.wait(60), 0, "the copier ends once the clipboard is taken over")
            finally:
                if copier.poll() is None:
                    copier.kill()
                copier.wait()
        self.assertEqual(paste.returncode, 0, paste.stdout + paste.stderr)
        # One line of its own and two pastes of a line and a circle.
        self.assertIn("pasted into a window of 5 objects", paste.stdout)
        decoded = json.loads(subprocess.run([sys.executable, DECODER, pasted], capture_output=True, text=True,
                                            check=True).stdout)
        self.assertIsNone(decoded["error"])
        lines = [r["fields"] for r in decoded["records"] if r.get("kind") == "line"]
        self.assertEqual(len(lines), 3)
        self.assertEqual([(l["x1"], l["y1"], l["x2"], l["y2"]) for l in lines],
                         [(0, 0, 200, 100), (10, 20, 30, 40), (10, 20, 30, 40)])
        circles = [r for r in decoded["records"] if r.get("kind") == "circle"]
        self.assertEqual(len(circles), 2)


if __name__ == "__main__":
    unittest.main()
