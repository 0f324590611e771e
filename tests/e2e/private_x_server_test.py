"""The tests' private X server (ov_run.private_x_server) keeps its state
when its last client leaves. A server that reset then would, for the moment
of its reset, refuse a program that connects just as a probe (import, xclip,
xwininfo) ends: the viewer then fails to open its display and a test that
waits for its picture sees nothing. xprop, a client of its own, sets and
reads a property of the root window, which a reset deletes."""
import os
import shutil
import subprocess
import unittest

from ov_run import private_x_server


class PrivateXServer(unittest.TestCase):
    def setUp(self):
        if shutil.which("Xvfb") is None or shutil.which("xprop") is None:
            self.skipTest("Xvfb or xprop is not installed")
        xvfb, self.display = private_x_server("320x200x24")

        def stop():
            xvfb.terminate()
            xvfb.wait()
        self.addCleanup(stop)

    def xprop(self, *args):
        env = dict(os.environ, DISPLAY=self.display)
        return subprocess.run(["xprop", "-root", *args], env=env, capture_output=True, text=True, timeout=30)

    def test_a_root_property_outlives_the_clients_that_set_and_read_it(self):
        done = self.xprop("-f", "OV_PROBE", "8s", "-set", "OV_PROBE", "kept")
        self.assertEqual(done.returncode, 0, done.stderr)
        # Each xprop was the server's only client: every one that ends
        # leaves the server without clients.
        for _ in range(3):
            done = self.xprop("OV_PROBE")
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertEqual(done.stdout.strip(), 'OV_PROBE(STRING) = "kept"')


if __name__ == "__main__":
    unittest.main()
