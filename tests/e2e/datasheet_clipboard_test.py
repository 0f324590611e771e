"""Datasheet blocks on the X clipboard of a private X server (Xvfb), read
and written by xclip: the bytes of a copied block exactly, and a block
that xclip put there pasted into the right cells."""
import os
import subprocess
import tempfile
import time
import unittest

from ov_run import private_runtime_folder
from plot_clipboard_test import XServer

TOOL = os.environ.get("DATASHEET_CLIPBOARD_TOOL", "")


class DatasheetClipboardWithXclip(unittest.TestCase):
    def setUp(self):
        self.assertTrue(TOOL, "DATASHEET_CLIPBOARD_TOOL names the copy and paste tool")
        self.folder = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.folder.cleanup()

    def env(self, display):
        return dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", HOME=self.folder.name,
                    XDG_RUNTIME_DIR=private_runtime_folder(self.folder.name))

    def test_a_copied_block_reads_back_byte_for_byte(self):
        with XServer() as x:
            env = self.env(x.display)
            copier = subprocess.Popen([TOOL, "copy"], stdout=subprocess.PIPE, text=True, env=env)
            try:
                self.assertEqual(copier.stdout.readline().strip(), "ready")
                read = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True, env=env,
                                      timeout=60)
                self.assertEqual(read.returncode, 0, read.stderr)
                self.assertEqual(read.stdout, b"1234\ta\r\n\tx\r\n")
            finally:
                copier.kill()
                copier.wait()

    def test_a_block_from_xclip_pastes_into_the_cells(self):
        with XServer() as x:
            env = self.env(x.display)
            owner = subprocess.Popen(["xclip", "-quiet", "-i", "-selection", "clipboard"], stdin=subprocess.PIPE,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
            try:
                owner.stdin.write(b"p\t\tq\r\n\r\nr\ts\t\r\n")
                owner.stdin.close()
                # xclip owns the selection once it has read its input: wait
                # for it as long as a loaded machine needs, up to 20 s.
                deadline = time.monotonic() + 20
                while True:
                    probe = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True,
                                           env=env, timeout=30)
                    if probe.returncode == 0 and probe.stdout:
                        break
                    self.assertLess(time.monotonic(), deadline, "xclip never took the selection")
                    time.sleep(0.05)
                paste = subprocess.run([TOOL, "paste"], capture_output=True, text=True, env=env, timeout=60)
                self.assertEqual(paste.returncode, 0, paste.stderr)
                self.assertEqual(paste.stdout.splitlines(), ["2,2=p", "4,2=q", "2,4=r", "3,4=s"])
            finally:
                owner.kill()
                owner.wait()


if __name__ == "__main__":
    unittest.main()
