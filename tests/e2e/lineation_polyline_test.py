"""OV2006 running LINGRID and POLYPRO from a command file (/HIDE): the
lineation grid (frequency plus intersections) equals the grid worked out
node by node in python from the same lineations, and the fitted planes of
POLYPRO, exported with QU2TXT, have the corners, dip and dip direction of
numpy's least-squares plane through each polyline's vertices. A polyline
file that cannot be read fails the POLYPRO line, naming the file, and the
run ends with status 1 while the line after it still runs."""
import math
import os
import random
import unittest

import numpy

from ov_run import ProgramRun, decimal_point


def number(text):
    """A datasheet number in the locale's form (grouped, locale decimal)."""
    if decimal_point() == ",":
        return float(text.replace(".", "").replace(",", "."))
    return float(text.replace(",", ""))


def proper_crossing(p, q, a, b):
    """True when segments p-q and a-b cross strictly inside both."""
    def orient(u, v, w):
        return (v[0] - u[0]) * (w[1] - u[1]) - (v[1] - u[1]) * (w[0] - u[0])
    d1, d2 = orient(a, b, p), orient(a, b, q)
    d3, d4 = orient(p, q, a), orient(p, q, b)
    return d1 * d2 < 0 and d3 * d4 < 0


def crossing_point(p, q, a, b):
    r = (q[0] - p[0], q[1] - p[1])
    s = (b[0] - a[0], b[1] - a[1])
    t = ((a[0] - p[0]) * s[1] - (a[1] - p[1]) * s[0]) / (r[0] * s[1] - r[1] * s[0])
    return p[0] + t * r[0], p[1] + t * r[1]


def read_grid(path):
    with open(path) as f:
        v = [line.strip() for line in f if line.strip()]
    xmin, ymin = float(v[0]), float(v[1])
    ncols, nrows = int(v[2]) + 1, int(v[3]) + 1
    xs, ys = float(v[4]), float(v[5])
    nodes = [[float(v[6 + i * nrows + j]) for j in range(nrows)] for i in range(ncols)]
    return xmin, ymin, xs, ys, nodes


class LineationsAndPolylines(unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.folder = os.path.join(self.run_.home, "lines")
        os.makedirs(self.folder)

    def path(self, name):
        return os.path.join(self.folder, name)

    # The command file's lines before those of a test.
    leading_lines = 3

    def run_commands(self, lines, status=0):
        text = "\n".join(["PROJECT: " + self.folder, "DEFINE: GENERAL 2D_DISPLAY F",
                          "DEFINE: GRIDMAP CREATE_DIAGRAM F"] + lines + ["EXIT:", ""])
        log_file = os.path.join(self.run_.user_folder, "OV2006_Log.txt")
        if os.path.exists(log_file):
            os.remove(log_file)
        rc, out, log = self.run_.run_command_file(self.path("run.kcl"), text, timeout=90)
        self.assertEqual(rc, status, (out, log))
        return log

    def test_lineation_grid_against_python(self):
        rnd = random.Random(7)
        lines = [(rnd.uniform(0, 100), rnd.uniform(0, 100), rnd.uniform(0, 100), rnd.uniform(0, 100))
                 for _ in range(14)]
        # The end points span 0 .. 100 in both directions.
        lines += [(0.0, 3.3, 100.0, 47.1), (12.7, 0.0, 61.9, 100.0)]
        # Datasheet cells are read in the locale's form.
        cell = lambda v: ("%.6f" % v).replace(".", decimal_point())
        with open(self.path("lines.atd"), "w", newline="") as f:
            f.write("\r\n".join("\t".join(cell(v) for v in l) for l in lines) + "\r\n")
        grid = self.path("lines.grd")
        log = self.run_commands([
            "DATASHEET: " + self.path("lines.atd"),
            "DEFINE: PROJECT HARDWIRE_DIMENSIONS F", "DEFINE: PROJECT CONFIRM_DIMENSIONS F",
            "DEFINE: GRIDSIZE DIMENSIONING_METHOD 2", "DEFINE: GRIDSIZE NODE_DENSITY 11",
            "DEFINE: LINGRID X1_COLUMN 1", "DEFINE: LINGRID Y1_COLUMN 2",
            "DEFINE: LINGRID X2_COLUMN 3", "DEFINE: LINGRID Y2_COLUMN 4",
            "DEFINE: LINGRID INCLUDE_FEQUENCY_GRID T", "DEFINE: LINGRID FREQUENCY_GRID_OP_TYPE 0",
            "DEFINE: LINGRID FREQUENCY_GRID_WEIGHT 1",
            "DEFINE: LINGRID INCLUDE_LENGTH_GRID F",
            "DEFINE: LINGRID INCLUDE_INTERSECTION_GRID T", "DEFINE: LINGRID INTERSECTION_GRID_OP_TYPE 0",
            "DEFINE: LINGRID INTERSECTION_GRID_WEIGHT 1",
            "DEFINE: LINGRID OUTPUT_GRID " + grid,
            "EXECUTE: LINGRID"])
        self.assertTrue(os.path.exists(grid), log)
        xmin, ymin, xs, ys, nodes = read_grid(grid)
        self.assertAlmostEqual(xmin, 0)
        self.assertAlmostEqual(xs, 10)
        self.assertEqual((len(nodes), len(nodes[0])), (11, 11))
        expected = [[0.0] * 11 for _ in range(11)]
        for i in range(11):
            for j in range(11):
                x, y = xmin + i * xs, ymin + j * ys
                c = [(x - 5, y - 5), (x + 5, y - 5), (x + 5, y + 5), (x - 5, y + 5)]
                for l in lines:
                    p, q = (l[0], l[1]), (l[2], l[3])
                    if any(proper_crossing(p, q, c[k], c[(k + 1) % 4]) for k in range(4)):
                        expected[i][j] += 1
        crossings = 0
        for a in range(len(lines)):
            for b in range(a + 1, len(lines)):
                p, q = (lines[a][0], lines[a][1]), (lines[a][2], lines[a][3])
                r, s = (lines[b][0], lines[b][1]), (lines[b][2], lines[b][3])
                if proper_crossing(p, q, r, s):
                    x, y = crossing_point(p, q, r, s)
                    i, j = round((x - xmin) / xs), round((y - ymin) / ys)
                    if 0 <= i < 11 and 0 <= j < 11:
                        expected[i][j] += 1
                        crossings += 1
        self.assertGreater(crossings, 10)
        for i in range(11):
            for j in range(11):
                self.assertAlmostEqual(nodes[i][j], expected[i][j], places=9, msg="node %d,%d" % (i, j))

    def test_fitted_planes_against_numpy(self):
        rnd = random.Random(3)
        traces = {}
        text = []
        for name, (a, b, c) in (("Fault #1", (500.0, -0.3, 0.2)), ("Bed (top)", (80.0, 0.05, -0.6))):
            pts = []
            for k in range(12):
                x = 10.0 * k
                y = 30 * math.sin(k / 3.0) + rnd.uniform(-2, 2)
                pts.append((x, y, a + b * x + c * y + rnd.uniform(-1, 1)))
            traces[name] = pts
            text.append("<POLYLINE>\t" + name)
            text += ["<VERTEX>\t%.4f\t%.4f\t%.4f" % p for p in pts]
            text.append("</POLYLINE>")
        with open(self.path("traces.txt"), "w", newline="") as f:
            f.write("\r\n".join(text) + "\r\n")
        out = self.path("planes.txt")
        log = self.run_commands([
            "DEFINE: POLYPRO INPUT_FILE " + self.path("traces.txt"),
            "DEFINE: POLYPRO 3_POINT F", "DEFINE: POLYPRO POLYFIT T",
            "DEFINE: POLYPRO POLYFIT_DISTANCE 50", "DEFINE: POLYPRO POLYFIT_SAVE F",
            "DEFINE: POLYPRO DIP_DIRECTION T",
            "DEFINE: POLYPRO XY_DECIMALS 4", "DEFINE: POLYPRO Z_DECIMALS 3",
            "EXECUTE: POLYPRO",
            "DEFINE: QU2TXT OUTPUT_FILE " + out, "DEFINE: QU2TXT DELIMITER 3",
            "DEFINE: QU2TXT EXPORT_TITLES no", "DEFINE: QU2TXT EDIT_FILE no",
            "EXECUTE: QU2TXT"])
        self.assertTrue(os.path.exists(out), log)
        with open(out, encoding="utf-8") as f:
            rows = [line.split("\t") for line in f.read().splitlines() if line.strip()]
        self.assertGreaterEqual(len(rows), 8, rows)
        for t, (name, pts) in enumerate(traces.items()):
            m = numpy.array(pts)
            design = numpy.column_stack([numpy.ones(len(m)), m[:, 0], m[:, 1]])
            coef = numpy.linalg.lstsq(design, m[:, 2], rcond=None)[0]
            # The plane dips down its gradient: dip from its slope, dip
            # direction the azimuth of the descent.
            dip = math.degrees(math.atan(math.hypot(coef[1], coef[2])))
            direction = math.degrees(math.atan2(-coef[1], -coef[2])) % 360
            for r in rows[4 * t:4 * t + 4]:
                self.assertEqual(r[0], name.replace("#", "").replace("(", "").replace(")", ""))
                self.assertEqual(number(r[1]), 16711680)
                for k in range(3):
                    x, y, z = (number(v) for v in r[2 + 3 * k:5 + 3 * k])
                    self.assertAlmostEqual(z, coef[0] + coef[1] * x + coef[2] * y, delta=0.002)
                self.assertAlmostEqual(number(r[11]), direction, delta=0.051)
                self.assertAlmostEqual(number(r[12]), dip, delta=0.051)
            last = rows[4 * t + 3]
            first, end = pts[0], pts[-1]
            self.assertAlmostEqual(number(last[13]), (first[0] + end[0]) / 2, places=3)
            self.assertAlmostEqual(number(last[16]), math.dist(first, end), places=3)

    def test_a_polyline_file_that_cannot_be_read_fails_its_line(self):
        missing = self.path("no such traces.txt")
        lines = ["DEFINE: POLYPRO INPUT_FILE " + missing, "EXECUTE: POLYPRO",
                 "DEFINE: LINMAP X1_COLUMN 1", "EXECUTE: LINMAP"]
        log = self.run_commands(lines, status=1)
        self.assertIn('Cannot open the polyline file "%s".' % missing, log)
        line = self.leading_lines + 1 + lines.index("EXECUTE: POLYPRO")
        self.assertIn("<<KCL>>EXECUTE: POLYPRO in line %d failed." % line, log)
        # The line after it ran, and did not fail.
        self.assertIn('Executing "LINMAP"', log)
        self.assertIn("Creating lineation map ...", log)
        self.assertNotIn("EXECUTE: LINMAP in line", log)


if __name__ == "__main__":
    unittest.main()
