"""OV2006 running the column statistics and computation commands from a
command file (/HIDE) over datasheet fixtures: UNIVARIATE's report read
back and checked against numpy and scipy.stats.describe; HISTOGRAM
(linear and logarithmic) and MULTIHIST read back by the outside plot
decoder (tests/plotfile/decode_plot.py) and their column heights checked
against numpy's counts under half-open bins; NORMALIZE, STANDARDIZE,
RANDOM_COL, RANDOM_N_COL and LINESTAT exported by QU2TXT and checked
against numpy.

Runs under /usr/bin/python3, the interpreter that python3-numpy and
python3-scipy serve."""
import json
import math
import os
import subprocess
import unittest

import numpy
from scipy import stats

from ov_run import ProgramRun, decimal_point

HERE = os.path.dirname(os.path.abspath(__file__))
DECODER = os.path.join(HERE, "..", "plotfile", "decode_plot.py")


class ColumnStatisticsCommands(unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.folder = os.path.join(self.run_.home, "Stats")
        os.makedirs(self.folder)
        self.point = decimal_point()
        self.grouping = "." if self.point == "," else ","

    def path(self, name):
        return os.path.join(self.folder, name)

    def cell(self, value):
        return repr(float(value)).replace(".", self.point)

    def number(self, text):
        return float(text.strip().replace(self.grouping, "").replace(self.point, "."))

    def write_sheet(self, name, rows):
        with open(self.path(name), "w", newline="") as f:
            f.write("".join("\t".join(row) + "\r\n" for row in rows))
        return self.path(name)

    def run_commands(self, lines):
        log = os.path.join(self.run_.user_folder, "OV2006_Log.txt")
        if os.path.exists(log):
            os.remove(log)
        text = "\n".join(["PROJECT: " + self.folder, "DEFINE: GENERAL 2D_DISPLAY F"] + lines + ["EXIT:", ""])
        rc, out, log_text = self.run_.run_command_file(self.path("stats.kcl"), text, timeout=90)
        self.assertEqual(rc, 0, out)
        return log_text

    def decode(self, plot):
        done = subprocess.run(["/usr/bin/python3", DECODER, plot], capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        decoded = json.loads(done.stdout)
        self.assertIsNone(decoded["error"])
        return decoded["records"]

    # The fixture: 1,000 northings near 5,000,000 spread over 0.01 in
    # column 1 among text and empty cells; column 2 holds hemisphere and
    # grouped numbers; columns 3 to 7 small values for the histograms.
    def fixture(self):
        rng = numpy.random.default_rng(20061)
        north = 5000000.0 + numpy.round(rng.uniform(0, 0.01, 1000), 6)
        # A file without a header: its rows are data rows 1 and up, and the
        # sheet's titles are the column numbers.
        rows = []
        others = numpy.round(rng.gamma(3.0, 2.0, (1000, 5)), 3)
        for i in range(1000):
            rows.append([self.cell(north[i]), "", *[self.cell(v) for v in others[i]]])
            if i % 97 == 0:
                rows.append(["n/a", "", "", "", "", "", ""])
            if i % 131 == 0:
                rows.append(["", "", "", "", "", "", ""])
        for i, text in enumerate(["12" + self.point + "5S", "3", "4N", "1" + self.grouping + "234", "text", "7W"]):
            rows[i][1] = text
        return self.write_sheet("stats.atd", rows), north, others

    def report(self):
        with open(self.path("Untitled.txt")) as f:
            lines = f.read().splitlines()
        values = {}
        for line in lines:
            if " ..." in line and line.startswith("   "):
                label, value = line.strip().split(" ..", 1)
                values[label.strip()] = self.number(value.strip(" ."))
        return lines, values

    def check_statistics(self, values, data):
        n = len(data)
        mean = numpy.mean(data)
        var = numpy.var(data, ddof=1)
        sd = math.sqrt(var)
        d = stats.describe(data)
        # Each value as printed with 6 decimals: within half a unit of the
        # sixth decimal, or 1e-12 relative where that is wider.
        def near(key, want, rel=1e-12):
            self.assertLessEqual(abs(values[key] - want), max(rel * abs(want), 5.01e-7), key)
        self.assertEqual(values["Population"], n)
        near("Minimum Value", data.min())
        near("Maximum Value", data.max())
        near("Range", data.max() - data.min())
        near("Mean", mean)
        near("Mean", d.mean)
        near("Variance", var)
        near("Variance", d.variance)
        near("Standard Deviation", sd)
        near("Standard Error", sd / math.sqrt(n))
        near("Median", numpy.median(data))
        near("Sum", numpy.sum(data))
        near("Sum of Squares", numpy.sum(data * data))
        z = (data - mean) / sd
        near("Skewness", numpy.mean(z ** 3), 1e-10)
        near("Kurtosis", numpy.mean(z ** 4) - 3, 1e-10)
        for k in range(1, 5):
            near("Mean - %d Std.Dev" % k, mean - k * sd)
            near("Mean + %d Std.Dev" % k, mean + k * sd)
        counts = [0] * 5
        for v in data:
            for k in range(1, 5):
                if mean - k * sd < v <= mean + k * sd:
                    counts[k - 1] += 1
                    break
            else:
                counts[4] += 1
        names = ["Background Population", "Slightly Anomalous Population", "Moderately Anomalous Population",
                 "Strongly Anomalous Population", "Extremely Anomalous Population"]
        for name, count in zip(names, counts):
            self.assertEqual(values[name], count, name)

    def test_univariate_report(self):
        sheet, north, _ = self.fixture()
        self.run_commands(["DATASHEET: " + sheet, "DEFINE: UNIVARIATE INPUT_COLUMN 1",
                           "DEFINE: UNIVARIATE MIN_FILTER F", "DEFINE: UNIVARIATE MAX_FILTER F",
                           "DEFINE: IDATA_STATS PRIMARY_TITLE Northings", "DEFINE: IDATA_STATS SECONDARY_TITLE ",
                           "EXECUTE: UNIVARIATE"])
        lines, values = self.report()
        self.assertEqual(lines[:4], ["Northings", "", "Univariate Statistics:", ""])
        self.assertGreater(values["Variance"], 0)
        self.check_statistics(values, north)

        # Column 2: 12.5S, 3, 4N, 1,234 and 7W read as numbers, text left
        # out; the maximum filter leaves out 1,234 and says so.
        os.remove(self.path("Untitled.txt"))
        self.run_commands(["DATASHEET: " + sheet, "DEFINE: UNIVARIATE INPUT_COLUMN 2",
                           "DEFINE: UNIVARIATE MIN_FILTER F", "DEFINE: UNIVARIATE MAX_FILTER T",
                           "DEFINE: UNIVARIATE MAX_FILTER_CUTOFF 1000", "EXECUTE: UNIVARIATE"])
        lines, values = self.report()
        self.check_statistics(values, numpy.array([-12.5, 3, 4, -7]))
        self.assertIn("      less than 1" + self.grouping + "000" + self.point + "0", lines)
        self.assertIn("      1 point was not included within this report.", lines)

    def histogram_lines(self, plot, column, **settings):
        values = {"GENERAL 2D_OUTPUT": plot, "HISTOGRAM INPUT_COLUMN": str(column),
                  "UNIVARIATE MIN_FILTER": "F", "UNIVARIATE MAX_FILTER": "F",
                  "HISTOGRAM LINEAR_AUTO_BINS": "F", "HISTOGRAM LINEAR_BIN_WIDTH": "2",
                  "HISTOGRAM LOG_SCALE": "F", "HISTOGRAM PLOT_STATISTICS": "T",
                  "HISTOGRAM CONFIRM_RANGE": "F", "HISTOGRAM PLOT_PERCENTAGES": "F"}
        values.update(settings)
        return ["DEFINE: %s %s" % (k, v) for k, v in values.items()]

    @staticmethod
    def columns(records):
        out = []
        for r in records:
            if r.get("kind") == "polyfill":
                pts = r["blob"]
                out.append((pts[0][0], pts[2][0], pts[1][1]))
        return out

    def test_histograms(self):
        sheet, _, others = self.fixture()
        data = others[:, 0]
        linear = self.path("linear.vs6")
        logarithmic = self.path("log.vs6")
        multi = self.path("multi.vs6")
        self.run_commands(["DATASHEET: " + sheet] + self.histogram_lines(linear, 3) + ["EXECUTE: HISTOGRAM"] +
                          self.histogram_lines(logarithmic, 3, **{"HISTOGRAM LOG_SCALE": "T",
                                                                 "HISTOGRAM LOG_AUTOMATIC_BINS": "F",
                                                                 "HISTOGRAM LOG_BIN_SIZE": "1"}) +
                          ["EXECUTE: HISTOGRAM"] +
                          self.histogram_lines(multi, 3) +
                          ["DEFINE: MULTIHIST STARTING_COLUMN 3", "DEFINE: MULTIHIST ENDING_COLUMN 7",
                           "DEFINE: MULTIHIST DIAGRAMS_PER_ROW 2", "DEFINE: MULTIHIST DIAGRAM_WIDTH 100",
                           "DEFINE: MULTIHIST DIAGRAM_HEIGHT 80", "EXECUTE: MULTIHIST"])

        # Linear, width 2: bins [x1, x2) on the value axis; heights are
        # counts times one scale.
        records = self.decode(linear)
        cols = self.columns(records)
        self.assertTrue(cols)
        counts = [int(numpy.sum((data >= a - 1e-9) & (data < b - 1e-9))) for a, b, _ in cols]
        for a, b, _ in cols:
            self.assertAlmostEqual(b - a, 2.0, places=9)
        scale = max(h for _, _, h in cols) / max(counts)
        for (a, b, h), c in zip(cols, counts):
            self.assertAlmostEqual(h / scale, c, places=6, msg="bin %g..%g" % (a, b))
        self.assertEqual(sum(counts), len(data))
        # The markers stand at the mean and one to three deviations.
        mean, sd = numpy.mean(data), numpy.std(data, ddof=1)
        texts = {r["fields"]["text"]: r["fields"]["x"] for r in records if r.get("kind") == "text"}
        for name, k in (("Mean", 0), ("M+1SD", 1), ("M+2SD", 2), ("M-1SD", -1)):
            self.assertIn(name, texts)
            self.assertAlmostEqual(texts[name], mean + k * sd, places=9)

        # Logarithmic, bin size 1 (value units) over whole decades.
        records = self.decode(logarithmic)
        cols = self.columns(records)
        lo = 10 ** (math.trunc(math.log10(data.min())) - (1 if data.min() < 1 else 0))
        lh = math.log10(data.max())
        hi = 10 ** (math.trunc(lh) + 1) if data.max() > 1 and lh != math.trunc(lh) else 10 ** math.trunc(lh)
        s, r = hi - lo, math.log10(hi) - math.log10(lo)
        value = lambda x: 10 ** (math.log10(lo) + x * r / s)
        counts = [int(numpy.sum((data >= value(a) - 1e-9) & (data < value(b) - 1e-9))) for a, b, _ in cols]
        scale = max(h for _, _, h in cols) / max(counts)
        for (a, b, h), c in zip(cols, counts):
            self.assertAlmostEqual(h / scale, c, places=6)
        self.assertEqual(sum(counts), len(data))

        # MULTIHIST: five framed cells, two per row, rows going downward.
        records = self.decode(multi)
        frames = sorted({(round(r["fields"]["x_min"], 6), round(r["fields"]["y_max"], 6))
                         for r in records if r.get("kind") == "rectangle"
                         and abs(r["fields"]["x_max"] - r["fields"]["x_min"] - 100) < 1e-6
                         and abs(r["fields"]["y_max"] - r["fields"]["y_min"] - 80) < 1e-6})
        self.assertEqual(frames, [(0.0, -160.0), (0.0, -80.0), (0.0, 0.0), (100.0, -80.0), (100.0, 0.0)])
        titles = {r["fields"]["text"] for r in records if r.get("kind") == "text"}
        self.assertTrue({"3", "4", "5", "6", "7"} <= titles, titles)
        leftovers = [f for f in os.listdir(self.run_.user_folder) if f.startswith("para")]
        self.assertEqual(leftovers, [])

    def test_a_column_without_spread_fails_its_line_and_the_run_goes_on(self):
        """NORMALIZE and STANDARDIZE of a constant column and RANDOM_COL
        over an empty range each fail their command-file line with the
        reason in the log, the output columns stay as they were, the
        QU2TXT line after them still writes its file, and the /HIDE run
        ends with status 1."""
        rows = [[self.cell(4), "kept"] for _ in range(5)]
        sheet = self.write_sheet("flat.atd", rows)
        out = self.path("flat.txt")
        lines = ["DATASHEET: " + sheet,
                 "DEFINE: NORMALIZE_COLUMN INPUT_COLUMN 1", "DEFINE: NORMALIZE_COLUMN OUTPUT_COLUMN 2",
                 "DEFINE: NORMALIZE_COLUMN MIN_VALUE 0", "DEFINE: NORMALIZE_COLUMN MAX_VALUE 1",
                 "DEFINE: NORMALIZE_COLUMN DECIMALS 3", "EXECUTE: NORMALIZE",
                 "DEFINE: STANDARDIZE_COLUMN INPUT_COLUMN 1", "DEFINE: STANDARDIZE_COLUMN OUTPUT_COLUMN 2",
                 "DEFINE: STANDARDIZE_COLUMN ABSOLUTES F", "DEFINE: STANDARDIZE_COLUMN DECIMALS 3",
                 "EXECUTE: STANDARDIZE",
                 "DEFINE: RANDOM_COLUMN OUTPUT_COLUMN 2", "DEFINE: RANDOM_COLUMN STARTING_ROW 1",
                 "DEFINE: RANDOM_COLUMN ENDING_ROW 5", "DEFINE: RANDOM_COLUMN MIN_VALUE 3",
                 "DEFINE: RANDOM_COLUMN MAX_VALUE 3", "DEFINE: RANDOM_COLUMN DECIMALS 2", "EXECUTE: RANDOM_COL",
                 "DEFINE: QU2TXT OUTPUT_FILE " + out, "DEFINE: QU2TXT DELIMITER 3",
                 "DEFINE: QU2TXT EXPORT_TITLES no", "DEFINE: QU2TXT REMOVE_COMMAS no",
                 "DEFINE: QU2TXT EDIT_FILE no", "EXECUTE: QU2TXT"]
        log = os.path.join(self.run_.user_folder, "OV2006_Log.txt")
        if os.path.exists(log):
            os.remove(log)
        with open(self.path("flat.kcl"), "w", newline="") as f:
            f.write("\r\n".join(["PROJECT: " + self.folder, "DEFINE: GENERAL 2D_DISPLAY F"] + lines + ["EXIT:", ""]))
        # A failed line: the program ends by itself with status 1.
        self.run_.start(self.path("flat.kcl"), "/HIDE")
        rc, out_text = self.run_.wait_for_exit(90)
        self.assertEqual(rc, 1, out_text)
        with open(log, encoding="utf-8", errors="replace") as f:
            log_text = f.read()

        def failed(command):
            return "<<KCL>>EXECUTE: %s in line %d failed." % (command, 3 + lines.index("EXECUTE: " + command))

        log_lines = log_text.splitlines()

        def logged(text):
            return len([line for line in log_lines if text in line])

        self.assertEqual(logged(": ERROR: No skew/kurstosis when variance = 0 "), 2, log_text)
        self.assertEqual(logged(": ERROR: The minimum value must differ from the maximum value. "), 1, log_text)
        for command in ("NORMALIZE", "STANDARDIZE", "RANDOM_COL"):
            self.assertEqual(logged(failed(command)), 1, command)
        self.assertEqual(logged(failed("QU2TXT")), 0)
        with open(out) as f:
            table = [line.split("\t") for line in f.read().splitlines()]
        self.assertEqual([row[1] for row in table[:5]], ["kept"] * 5)

    def test_column_computations(self):
        rows = []
        xs = [3.5, -2.25, 10.0, 7.75, 0.5, 12.0, -4.0, 6.25]
        ends = [(0, 0, 1, 1), (10, 5, -2, 5), (0, 0, 0, -3), (2, 2, 2, 2)]
        for i, v in enumerate(xs):
            e = ends[i] if i < len(ends) else None
            rows.append([*(self.cell(c) for c in e)] if e else ["", "", "", ""])
            # Two spare columns beyond the last one written, so that the
            # sheet read from the file is wide enough.
            rows[-1] += [self.cell(v)] + [""] * 10
        rows.append(["", "", "", "", "text"] + [""] * 10)
        sheet = self.write_sheet("comp.atd", rows)
        out = self.path("comp.txt")
        self.run_commands(["DATASHEET: " + sheet,
                           "DEFINE: NORMALIZE_COLUMN INPUT_COLUMN 5", "DEFINE: NORMALIZE_COLUMN OUTPUT_COLUMN 6",
                           "DEFINE: NORMALIZE_COLUMN MIN_VALUE -1", "DEFINE: NORMALIZE_COLUMN MAX_VALUE 1",
                           "DEFINE: NORMALIZE_COLUMN DECIMALS 8", "EXECUTE: NORMALIZE",
                           "DEFINE: STANDARDIZE_COLUMN INPUT_COLUMN 5", "DEFINE: STANDARDIZE_COLUMN OUTPUT_COLUMN 7",
                           "DEFINE: STANDARDIZE_COLUMN ABSOLUTES F", "DEFINE: STANDARDIZE_COLUMN DECIMALS 8",
                           "EXECUTE: STANDARDIZE",
                           "DEFINE: RANDOM_COLUMN OUTPUT_COLUMN 8", "DEFINE: RANDOM_COLUMN STARTING_ROW 1",
                           "DEFINE: RANDOM_COLUMN ENDING_ROW 500", "DEFINE: RANDOM_COLUMN MIN_VALUE 10",
                           "DEFINE: RANDOM_COLUMN MAX_VALUE 20", "DEFINE: RANDOM_COLUMN DECIMALS 6",
                           "EXECUTE: RANDOM_COL",
                           "DEFINE: RANDOM_NORMAL_COLUMN OUTPUT_COLUMN 9", "DEFINE: RANDOM_NORMAL_COLUMN STARTING_ROW 1",
                           "DEFINE: RANDOM_NORMAL_COLUMN ENDING_ROW 500", "DEFINE: RANDOM_NORMAL_COLUMN MEAN 100",
                           "DEFINE: RANDOM_NORMAL_COLUMN STANDARD_DEVIATION 5",
                           "DEFINE: RANDOM_NORMAL_COLUMN DECIMALS 6", "EXECUTE: RANDOM_N_COL",
                           "DEFINE: LINESTAT X1_COLUMN 1", "DEFINE: LINESTAT Y1_COLUMN 2",
                           "DEFINE: LINESTAT X2_COLUMN 3", "DEFINE: LINESTAT Y2_COLUMN 4",
                           "DEFINE: LINESTAT BEARING_COLUMN 10", "DEFINE: LINESTAT LENGTH_COLUMN 11",
                           "DEFINE: LINESTAT MIDPOINT_X_COLUMN 12", "DEFINE: LINESTAT MIDPOINT_Y_COLUMN 13",
                           "DEFINE: LINESTAT COMPUTE_BEARINGS T", "DEFINE: LINESTAT COMPUTE_LENGTHS T",
                           "DEFINE: LINESTAT COMPUTE_MIDPOINTS T", "EXECUTE: LINESTAT",
                           "DEFINE: QU2TXT OUTPUT_FILE " + out, "DEFINE: QU2TXT DELIMITER 3",
                           "DEFINE: QU2TXT EXPORT_TITLES no", "DEFINE: QU2TXT REMOVE_COMMAS no",
                           "DEFINE: QU2TXT EDIT_FILE no", "EXECUTE: QU2TXT"])
        with open(out) as f:
            table = [line.split("\t") for line in f.read().splitlines()]
        cell = lambda r, c: table[r][c - 1] if c - 1 < len(table[r]) else ""
        v = numpy.array(xs)
        normal = (v - v.min()) / (v.max() - v.min()) * 2 - 1
        z = (v - v.mean()) / v.std(ddof=1)
        for i in range(len(xs)):
            self.assertAlmostEqual(self.number(cell(i, 6)), normal[i], places=7)
            self.assertAlmostEqual(self.number(cell(i, 7)), z[i], places=7)
        self.assertEqual(cell(len(xs), 6), "")  # the text row keeps its cells
        uniform = numpy.array([self.number(cell(i, 8)) for i in range(500)])
        self.assertTrue(numpy.all(uniform >= 10) and numpy.all(uniform < 20))
        steps = (uniform - 10) / 10 * 10000
        self.assertTrue(numpy.allclose(steps, numpy.round(steps), atol=1e-6))
        normals = numpy.array([self.number(cell(i, 9)) for i in range(500)])
        self.assertLess(abs(normals.mean() - 100), 5 * 5 / math.sqrt(500))
        self.assertGreater(stats.kstest((normals - 100) / 5, "norm").pvalue, 1e-4)
        want = [("45" + self.point + "0", "1" + self.point + "41", "0" + self.point + "5", "0" + self.point + "5"),
                ("270" + self.point + "0", "12" + self.point + "0", "4" + self.point + "0", "5" + self.point + "0"),
                ("180" + self.point + "0", "3" + self.point + "0", "0" + self.point + "0", "-1" + self.point + "5"),
                ("0" + self.point + "0", "0" + self.point + "0", "2" + self.point + "0", "2" + self.point + "0")]
        for i, w in enumerate(want):
            self.assertEqual(tuple(cell(i, c) for c in (10, 11, 12, 13)), w)
        self.assertEqual(cell(4, 10), "")  # no end points: left alone


if __name__ == "__main__":
    unittest.main()
