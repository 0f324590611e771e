"""OV2006 showing a command's plot in a 2D plot window during an unattended
run: with GENERAL 2D_DISPLAY set the window opens and loads the plot
without stopping the run (the /HIDE flag only hides the command-file
status window); without it no window opens. The plot is the user's file
and stays after the program ends."""
import os
import subprocess
import sys
import unittest

from ov_run import ProgramRun

TESTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
# What a plot window writes to the status line when it loads its file.
LOADING = "Emptying the graphics buffer..."


class PlotWindowInBatch(unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.folder = os.path.join(self.run_.home, "plots")
        os.makedirs(self.folder)
        subprocess.run([sys.executable, os.path.join(TESTS, "plotwindow", "make_old_plots.py"), self.folder],
                       check=True)

    def update_plot(self, display):
        source = os.path.join(self.folder, "e_shapes.vs6")
        output = os.path.join(self.folder, "shown.vs6")
        rc, out, log = self.run_.run_command_file(
            os.path.join(self.folder, "show.kcl"),
            "DEFINE: GENERAL 2D_DISPLAY %s\n"
            "DEFINE: UPDATE_VS2D INPUT_FILE %s\n"
            "DEFINE: UPDATE_VS2D OUTPUT_FILE %s\n"
            "EXECUTE: UPDATE_VS2D\n"
            "EXIT:\n" % ("T" if display else "F", source, output))
        # The run reached EXIT: and saved its settings: nothing waited.
        self.assertIn('Primary Command = "EXIT:"', log)
        self.assertIn("Done saving menu settings.", log)
        self.assertEqual(rc, 0, out)
        with open(output, "rb") as f:
            self.assertEqual(f.read(12)[4:], b"OV32F\0\0\0")
        return log

    def test_the_window_opens_and_loads_the_plot_with_the_display_setting(self):
        log = self.update_plot(True)
        self.assertIn(LOADING, log)
        self.assertNotIn("2D plot saved to", log)

    def test_no_window_without_the_display_setting(self):
        log = self.update_plot(False)
        self.assertNotIn(LOADING, log)
        self.assertNotIn("2D plot saved to", log)


if __name__ == "__main__":
    unittest.main()
