"""OV2006 running SCATTERGRAM from a command file (scatter.kcl, /HIDE) over a
datasheet fixture: linear axes with the least-squares line, an order-2
polynomial and both reports, circles and the symbols of the installed
sample range table, box labels
kept apart by the automatic offset; then a logarithmic x axis; and a sheet
whose rows hold no readable pair, which fails its line (the /HIDE run then
ends with status 1) while the next line still draws. The plot is
read back by the outside plot decoder (tests/plotfile/decode_plot.py); the
line, the correlation coefficient and the equation are checked against
numpy and scipy.

Runs under /usr/bin/python3, the interpreter that python3-numpy and
python3-scipy serve."""
import json
import os
import re
import subprocess
import unittest

import numpy
from scipy import stats

from ov_run import ProgramRun, decimal_point

HERE = os.path.dirname(os.path.abspath(__file__))
DECODER = os.path.join(HERE, "..", "plotfile", "decode_plot.py")

WIDTH, HEIGHT = 100.0, 80.0
RED, BLUE = 255, 16711680


def quadratic(x):
    return 3 + 1.5 * x - 0.25 * x * x


class ScattergramCommand(unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.folder = os.path.join(self.run_.home, "scatter")
        os.makedirs(self.folder)
        self.point = decimal_point()
        self.grouping = "." if self.point == "," else ","

    def path(self, name):
        return os.path.join(self.folder, name)

    @staticmethod
    def real(value):
        """A real of a DEFINE: line, which takes the point in any locale."""
        return repr(float(value))

    def cell(self, value):
        """A real of a datasheet cell, read with the locale's separator."""
        return repr(float(value)).replace(".", self.point)

    def number(self, text):
        return float(text.replace(self.grouping, "").replace(self.point, "."))

    def write_sheet(self, name, rows):
        with open(self.path(name), "w", newline="") as f:
            f.write("".join("\t".join(row) + "\r\n" for row in rows))
        return self.path(name)

    def run_commands(self, lines):
        text = "\n".join(["DEFINE: GENERAL 2D_DISPLAY F"] + lines + ["EXIT:", ""])
        rc, out, log = self.run_.run_command_file(self.path("scatter.kcl"), text, timeout=90)
        self.assertEqual(rc, 0, out)
        return log

    def decode(self, plot):
        done = subprocess.run(["/usr/bin/python3", DECODER, plot], capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        decoded = json.loads(done.stdout)
        self.assertIsNone(decoded["error"])
        return decoded["records"]

    def scattergram_lines(self, plot, sheet, **settings):
        values = {
            "GENERAL 2D_OUTPUT": plot,
            "SCATTERGRAM X_COLUMN": "1",
            "SCATTERGRAM Y_COLUMN": "2",
            "SCATTERGRAM DIAGRAM_WIDTH": self.real(WIDTH),
            "SCATTERGRAM DIAGRAM_HEIGHT": self.real(HEIGHT),
            "SCATTERGRAM PLOT_BORDER_ANNOTATION": "T",
            "SCATTERGRAM PLOT_SOUTH_AXIS": "T",
            "SCATTERGRAM SOUTH_PLOT_LABELS": "T",
            "SCATTERGRAM SOUTH_PLOT_TITLE": "F",
            "SCATTERGRAM PLOT_WEST_AXIS": "F",
            "SCATTERGRAM PLOT_REGRESSION": "F",
            "SCATTERGRAM PLOT_POLYNOMIAL": "F",
            "SYMAP PLOT_SYMBOLS": "F",
            "RADLAB PLOT_LABELS": "F",
        }
        values.update(settings)
        return ["DATASHEET: " + sheet] + ["DEFINE: %s %s" % (k, v) for k, v in values.items()] + [
            "EXECUTE: SCATTERGRAM"]

    def test_regression_polynomial_symbols_and_labels(self):
        # 13 readable rows on a parabola, x 1.3 .. 9.7; two rows that are no
        # pair of numbers.
        xs = [round(1.3 + 0.7 * i, 10) for i in range(13)]
        ys = [quadratic(x) for x in xs]
        values = [6 + 7 * i for i in range(13)]
        rows = [[self.cell(x), self.cell(y), str(values[i]), "Point %d" % (i + 1)]
                for i, (x, y) in enumerate(zip(xs, ys))]
        rows.insert(4, ["abc", "1", "10", "Text"])
        rows.insert(9, ["", "2", "10", "Empty"])
        sheet = self.write_sheet("parabola.atd", rows)
        plot = self.path("scatter.vs6")
        log = self.run_commands(self.scattergram_lines(plot, sheet, **{
            "SCATTERGRAM MANUAL_SUBDIVISIONS": "T",
            "SCATTERGRAM X_MINOR_SUBDIVISIONS": self.real(0.2),
            "SCATTERGRAM X_MAJOR_SUBDIVISIONS": self.real(1),
            "SCATTERGRAM Y_MINOR_SUBDIVISIONS": self.real(0.5),
            "SCATTERGRAM Y_MAJOR_SUBDIVISIONS": self.real(1),
            "SCATTERGRAM PLOT_REGRESSION": "T",
            "SCATTERGRAM REGRESSION_LTYPE": "Solid/2/%d" % RED,
            "SCATTERGRAM SHOW_REGRESSION_REPORT": "T",
            "SCATTERGRAM PLOT_POLYNOMIAL": "T",
            "SCATTERGRAM POLYNOMIAL_ORDER": "2",
            "SCATTERGRAM POLYNOMIAL_LTYPE": "Solid/1/%d" % BLUE,
            "SCATTERGRAM SHOW_POLYNOMIAL_REPORT": "T",
            "SYMAP PLOT_SYMBOLS": "T",
            "SYMAP PLOT_UNISYM": "F",
            "SYMAP PLOT_COLMSYM": "F",
            "SYMAP PLOT_CIRCSYM": "T",
            "SYMAP CIRCSYM_FIXED": "T",
            "SYMAP CIRCSYM_FIXED_SIZE": self.real(1),
            "SYMAP PLOT_TABSYM": "T",
            "SYMAP TABSYM_Z_COLUMN": "3",
            "RADLAB PLOT_LABELS": "T",
            "RADLAB AUTO_OFFSET": "T",
            "RADLAB ORIENTATION": "1",
            "RADLAB FONT_SIZE": self.real(3),
            "RADLAB OFFSET": self.real(1),
            "RADLAB PERIMETER_POINTER": "F",
            "RADLAB PERIMETER_FRAME": "T",
            "RADLAB PLOT_1": "T",
            "RADLAB COLUMN_1": "4",
        }))
        records = self.decode(plot)
        x_min, x_max = 1.2, 9.8
        y_min, y_max = -6.0, 5.5

        def value_x(px):
            return px / WIDTH * (x_max - x_min) + x_min

        def value_y(py):
            return py / HEIGHT * (y_max - y_min) + y_min

        # The x axis: 1.2 .. 9.8 over the width, labels at the whole numbers.
        texts = [r["fields"] for r in records if r.get("kind") == "text"]
        axis_labels = [t for t in texts if not t["text"].startswith("Point ")]
        self.assertEqual([round(self.number(t["text"])) for t in axis_labels], list(range(2, 10)))
        for t in axis_labels:
            self.assertAlmostEqual(t["x"], (self.number(t["text"]) - x_min) / (x_max - x_min) * WIDTH, places=9)

        # The least-squares line: its ends lie on numpy's line.
        slope, intercept = numpy.polyfit(xs, ys, 1)
        lines = [r["fields"] for r in records if r.get("kind") == "line"]
        regression = [l for l in lines if l["line_type.colour"] == RED and l["line_type.width"] == 2]
        self.assertEqual(len(regression), 1)
        line = regression[0]
        for px, py in ((line["x1"], line["y1"]), (line["x2"], line["y2"])):
            x, y = value_x(px), value_y(py)
            self.assertLessEqual(abs(y - (intercept + slope * x)), 1e-9 * (y_max - y_min))
            self.assertTrue(y_min - 1e-9 <= y <= y_max + 1e-9)

        # The correlation coefficient of the report, at two decimals.
        found = re.search(r"Linear Regression Correlation Coefficient = ([0-9.,]+)", log)
        self.assertIsNotNone(found, log)
        self.assertLessEqual(abs(self.number(found.group(1)) - abs(stats.linregress(xs, ys).rvalue)), 0.005 + 1e-12)

        # The equation of the polynomial report: powers ascending, the
        # constant last.
        found = re.search(r"Y = ((?: [+-] [0-9.,]+X(?:\^[0-9.,]+)?)+) ([+-]) ([0-9.,]+)", log)
        self.assertIsNotNone(found, log)
        terms = re.findall(r" ([+-]) ([0-9.,]+)X", found.group(1))
        ours = [(1 if found.group(2) == "+" else -1) * self.number(found.group(3))]
        ours += [(1 if sign == "+" else -1) * self.number(v) for sign, v in terms]
        theirs = list(numpy.polyfit(xs, ys, 2))[::-1]
        self.assertEqual(len(ours), 3)
        for a, b in zip(ours, theirs):
            self.assertLessEqual(abs(a - b), 1e-9)
        self.assertTrue([l for l in lines if l["line_type.colour"] == BLUE])

        # One circle and one range-table symbol per readable row.
        circles = [r["fields"] for r in records if r.get("kind") == "circle"]
        symbols = [r["fields"] for r in records if r.get("kind") == "symbol"]
        self.assertEqual(len(circles), 13)
        self.assertEqual(len(symbols), 13)
        for s, x in zip(symbols, xs):
            self.assertAlmostEqual(value_x(s["x"]), x, places=9)
        # The sample range table of the installation: 0 to 10 and 10 to 100
        # give symbol 14 of 0.1 and 0.15 % of the diagram's diagonal. The
        # table's sizes are read like datasheet numbers, with the locale's
        # separators, so they hold where the point is the decimal one.
        self.assertEqual([s["number"] for s in symbols], [14] * 13)
        if self.point == ".":
            diagonal = (WIDTH ** 2 + HEIGHT ** 2) ** 0.5
            for s, v in zip(symbols, values):
                self.assertAlmostEqual(s["width"], (0.1 if v <= 10 else 0.15) * 0.01 * diagonal, places=9)

        # One framed label per readable row, no two frames overlapping.
        labels = [t for t in texts if t["text"].startswith("Point ")]
        self.assertEqual(len(labels), 13)
        frames = []
        for r in records:
            if r.get("kind") == "polyfill":
                px = [p[0] for p in r["blob"]]
                py = [p[1] for p in r["blob"]]
                frames.append((min(px), min(py), max(px), max(py)))
        self.assertEqual(len(frames), 13)
        for i in range(len(frames)):
            for j in range(i + 1, len(frames)):
                a, b = frames[i], frames[j]
                apart = min(a[2], b[2]) - max(a[0], b[0]) <= 1e-9 or min(a[3], b[3]) - max(a[1], b[1]) <= 1e-9
                self.assertTrue(apart, "frames %d and %d overlap: %s %s" % (i, j, a, b))

    def test_a_logarithmic_axis_runs_over_whole_decades(self):
        sheet = self.write_sheet("decades.atd", [[self.cell(x), self.cell(y)] for x, y in
                                                 ((0.5, 1), (3, 2), (20, 3), (100, 4))])
        plot = self.path("log.vs6")
        self.run_commands(self.scattergram_lines(plot, sheet, **{"SCATTERGRAM LOG_X": "T"}))
        records = self.decode(plot)
        labels = [r["fields"] for r in records if r.get("kind") == "text"]
        self.assertEqual([l["text"] for l in labels],
                         ["0" + self.point + "1", "1", "10", "100", "1" + self.grouping + "000"])
        for i, l in enumerate(labels):
            self.assertAlmostEqual(l["x"], WIDTH / 4 * i, places=9)

    def test_a_sheet_without_a_readable_pair_fails_its_line(self):
        # Numbers garbled in both columns: no row gives a pair.
        damaged = self.write_sheet("damaged.atd", [["1" + self.point + "5x", "2"], ["abc", "3"], ["4", "--"],
                                                   ["", "5"]])
        good = self.write_sheet("good.atd", [[self.cell(x), self.cell(2 * x)] for x in (1, 2, 3)])
        bad_plot, good_plot = self.path("damaged.vs6"), self.path("good.vs6")
        bad = ["DEFINE: GENERAL 2D_DISPLAY F"] + self.scattergram_lines(bad_plot, damaged)
        lines = bad + self.scattergram_lines(good_plot, good)
        rc, out, log = self.run_.run_command_file(self.path("damaged.kcl"), "\n".join(lines + ["EXIT:", ""]),
                                                  timeout=90)
        self.assertEqual(rc, 1, out)
        self.assertIn("ERROR: No readable data has been found.", log)
        self.assertIn("<<KCL>>EXECUTE: SCATTERGRAM in line %d failed." % len(bad), log)
        # The next line ran and drew its diagram.
        self.assertNotIn("<<KCL>>EXECUTE: SCATTERGRAM in line %d failed." % len(lines), log)
        self.assertTrue([r for r in self.decode(good_plot) if r.get("kind") == "text"])


if __name__ == "__main__":
    unittest.main()
