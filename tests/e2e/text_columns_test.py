"""OV2006 running the datasheet diagrams from a command file (/HIDE) on a
sheet whose first column holds station names: each command that would read
that column as numbers refuses by the column's caption and number, writes
no plot, and the run goes on to the next line. Every one of these lines
fails, so the /HIDE run ends with status 1.

Runs under /usr/bin/python3."""
import os
import unittest

from ov_run import ProgramRun

# Station, then three numbers a row: every command below is pointed at the
# station column for one of its inputs.
ROWS = [("ST-%d" % i, 10 + 7 * i, 20 + 3 * i, 30 + i) for i in range(12)]

CASES = [
    # command, settings pointing one input at column 1, the caption, the ending
    ("ROSE", {"ROSE ENDPOINT_BASED": "F", "ROSE STRIKE_COLUMN": "1"},
     "Strike or Azimuth Column", "The rose diagram was not drawn."),
    ("ROSE", {"ROSE ENDPOINT_BASED": "T", "ROSE X1_COLUMN": "2", "ROSE Y1_COLUMN": "3",
              "ROSE X2_COLUMN": "4", "ROSE Y2_COLUMN": "1"},
     "Y2 Column", "The rose diagram was not drawn."),
    ("SCATTERGRAM", {"SCATTERGRAM X_COLUMN": "2", "SCATTERGRAM Y_COLUMN": "1"},
     "Y Column", "The scattergram was not drawn."),
    ("TERNARY", {"TERNARY UPPER_COLUMN": "1", "TERNARY LEFT_COLUMN": "2", "TERNARY RIGHT_COLUMN": "3"},
     "Upper Component Column", "The ternary diagram was not drawn."),
]


class TextColumnsRefused(unittest.TestCase):
    def test_each_diagram_names_the_text_column(self):
        run = ProgramRun(os.environ["OV2006"])
        self.addCleanup(run.cleanup)
        folder = os.path.join(run.home, "columns")
        os.makedirs(folder)
        sheet = os.path.join(folder, "stations.atd")
        with open(sheet, "w", newline="") as f:
            f.write("".join("%s\t%d\t%d\t%d\r\n" % r for r in ROWS))
        lines = ["DATASHEET: " + sheet, "DEFINE: GENERAL 2D_DISPLAY F"]
        plots = []
        execute_lines = []
        for i, (command, settings, _, _) in enumerate(CASES):
            plot = os.path.join(folder, "case%d.vs6" % i)
            plots.append(plot)
            lines.append("DEFINE: GENERAL 2D_OUTPUT " + plot)
            lines += ["DEFINE: %s %s" % kv for kv in settings.items()]
            lines.append("EXECUTE: " + command)
            execute_lines.append(len(lines))
        rc, out, log = run.run_command_file(os.path.join(folder, "columns.kcl"), "\n".join(lines + ["EXIT:", ""]),
                                            timeout=120)
        self.assertEqual(rc, 1, out)
        for (command, _, _, _), line in zip(CASES, execute_lines):
            self.assertIn("<<KCL>>EXECUTE: %s in line %d failed." % (command, line), log)
        for (command, settings, caption, ending), plot in zip(CASES, plots):
            column = next(v for k, v in settings.items() if k.endswith("_COLUMN") and v == "1")
            with self.subTest(command=command, caption=caption):
                self.assertIn('The %s (column #%s, "' % (caption, column), log)
                self.assertIn('") holds no number in any row. ' + ending, log)
                self.assertFalse(os.path.exists(plot))


if __name__ == "__main__":
    unittest.main()
