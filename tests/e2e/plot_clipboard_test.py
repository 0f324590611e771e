"""Plot objects copied in one process are pasted in another, through the
X clipboard of a private X server (Xvfb)."""
import os
import subprocess
import tempfile
import unittest

from ov_run import private_runtime_folder, private_x_server

TOOL = os.environ.get("PLOT_CLIPBOARD_TOOL", "")
SYSTEM = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "System")


class XServer:
    """An Xvfb on a free display, for the length of a with block."""

    def __enter__(self):
        self.process, self.display = private_x_server("800x600x24")
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait(10)


class PlotClipboardAcrossProcesses(unittest.TestCase):
    def setUp(self):
        self.assertTrue(TOOL, "PLOT_CLIPBOARD_TOOL names the copy and paste tool")
        self.folder = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.folder.cleanup()

    def run_pair(self, copy_args):
        with XServer() as x:
            env = dict(os.environ, DISPLAY=x.display, QT_QPA_PLATFORM="xcb", HOME=self.folder.name,
                       XDG_RUNTIME_DIR=private_runtime_folder(self.folder.name))
            copier = subprocess.Popen([TOOL] + copy_args, stdout=subprocess.PIPE, text=True, env=env)
            try:
                self.assertEqual(copier.stdout.readline().strip(), "ready")
                pasted = os.path.join(self.folder.name, "pasted.vsk")
                paste = subprocess.run([TOOL, "paste", SYSTEM, pasted], capture_output=True, text=True, env=env,
                                       timeout=60)
                self.assertEqual(copier.wait(60), 0, "the copier ends once the clipboard is taken over")
                return paste, pasted
            finally:
                if copier.poll() is None:
                    copier.kill()
                copier.wait()

    def test_objects_copied_in_one_process_paste_in_another(self):
        image = os.path.join(self.folder.name, "copied.vsk")
        paste, pasted = self.run_pair(["copy", SYSTEM, image])
        self.assertEqual(paste.returncode, 0, paste.stdout + paste.stderr)
        with open(image, "rb") as a, open(pasted, "rb") as b:
            copied_bytes, pasted_bytes = a.read(), b.read()
        self.assertGreater(len(copied_bytes), 100)
        self.assertEqual(pasted_bytes, copied_bytes)
        self.assertIn("pasted %d bytes, 2 objects" % len(copied_bytes), paste.stdout)

    def test_a_corrupt_block_is_refused_with_a_message(self):
        paste, _ = self.run_pair(["copy-corrupt"])
        self.assertEqual(paste.returncode, 3, paste.stdout + paste.stderr)
        self.assertIn("refused: ", paste.stdout)
        self.assertIn("Not A Valid Plot File", paste.stdout)


if __name__ == "__main__":
    unittest.main()
