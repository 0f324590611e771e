"""OV2006 converting an older plot file with UPDATE_VS2D from a command
file; the output is read back by the outside plot decoder."""
import json
import os
import subprocess
import sys
import unittest

from ov_run import ProgramRun

TESTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def decode(plot):
    out = subprocess.run([sys.executable, os.path.join(TESTS, "plotfile", "decode_plot.py"), plot],
                         check=True, capture_output=True).stdout
    return json.loads(out)


class OlderPlotUpdate(unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.folder = os.path.join(self.run_.home, "plots")
        os.makedirs(self.folder)
        subprocess.run([sys.executable, os.path.join(TESTS, "plotwindow", "make_old_plots.py"), self.folder],
                       check=True)

    def run_commands(self, text):
        rc, out, body = self.run_.run_command_file(os.path.join(self.folder, "update.kcl"), text)
        self.assertEqual(rc, 0, out)
        return body

    def test_pen_and_path_plot_becomes_a_current_plot(self):
        source = os.path.join(self.folder, "d_polygon.vs6")
        output = os.path.join(self.folder, "updated.vs6")
        with open(source, "rb") as f:
            before = f.read()
        self.run_commands("DEFINE: UPDATE_VS2D INPUT_FILE %s\n"
                          "DEFINE: UPDATE_VS2D OUTPUT_FILE %s\n"
                          "EXECUTE: UPDATE_VS2D\n"
                          "EXIT:\n" % (source, output))
        plot = decode(output)
        self.assertIsNone(plot["error"])
        records = [r for r in plot["records"] if r["type"] not in (0, 11, 400)]
        self.assertEqual([r["type"] for r in records], [36])
        self.assertEqual(records[0]["fields"]["pattern_number"], 7)
        self.assertEqual(len(records[0]["blob"]), 3)
        self.assertEqual(plot["records"][0]["fields"]["signature"], b"OV32F\0\0\0".hex())
        with open(source, "rb") as f:
            self.assertEqual(f.read(), before)

    def test_a_missing_plot_leaves_its_error_in_the_log(self):
        missing = os.path.join(self.folder, "none.vs6")
        output = os.path.join(self.folder, "updated.vs6")
        log = self.run_commands("DEFINE: UPDATE_VS2D INPUT_FILE %s\n"
                                "DEFINE: UPDATE_VS2D OUTPUT_FILE %s\n"
                                "EXECUTE: UPDATE_VS2D\n"
                                "EXIT:\n" % (missing, output))
        self.assertIn('ERROR: The plot file "%s" does not exist.' % missing, log)
        self.assertFalse(os.path.exists(output))


if __name__ == "__main__":
    unittest.main()
