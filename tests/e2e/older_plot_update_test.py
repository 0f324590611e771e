"""OV2006 converting an older plot file with UPDATE_VS2D from a command
file; the output is read back by the outside plot decoder. A plot that
cannot be converted fails its command-file line with the file named, and
the /HIDE run ends with status 1."""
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

    def run_commands(self, text, status=0):
        rc, out, body = self.run_.run_command_file(os.path.join(self.folder, "update.kcl"), text)
        self.assertEqual(rc, status, out)
        return body

    def update_lines(self, source, output):
        return "DEFINE: UPDATE_VS2D INPUT_FILE %s\nDEFINE: UPDATE_VS2D OUTPUT_FILE %s\nEXECUTE: UPDATE_VS2D\n" % (
            source, output)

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
        log = self.run_commands(self.update_lines(missing, output) + "EXIT:\n", status=1)
        self.assertIn('ERROR: The plot file "%s" does not exist.' % missing, log)
        self.assertIn("<<KCL>>EXECUTE: UPDATE_VS2D in line 3 failed.", log)
        self.assertFalse(os.path.exists(output))

    def test_a_damaged_plot_fails_its_line_and_the_next_line_runs(self):
        # A pen-and-path plot whose last record is cut three bytes short.
        with open(os.path.join(self.folder, "d_pen.vs6"), "rb") as f:
            whole = f.read()
        damaged = os.path.join(self.folder, "cut.vs6")
        with open(damaged, "wb") as f:
            f.write(whole[:-3])
        output = os.path.join(self.folder, "cut_updated.vs6")
        good = os.path.join(self.folder, "updated.vs6")
        log = self.run_commands(self.update_lines(damaged, output) +
                                self.update_lines(os.path.join(self.folder, "d_polygon.vs6"), good) + "EXIT:\n",
                                status=1)
        self.assertIn('ERROR: The plot file "%s" is damaged: the record at offset ' % damaged, log)
        self.assertIn("cannot be read (its payload runs past the end of the file).", log)
        self.assertIn("<<KCL>>EXECUTE: UPDATE_VS2D in line 3 failed.", log)
        self.assertNotIn("<<KCL>>EXECUTE: UPDATE_VS2D in line 6 failed.", log)
        self.assertFalse(os.path.exists(output))
        self.assertIsNone(decode(good)["error"])


if __name__ == "__main__":
    unittest.main()
