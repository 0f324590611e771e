"""OV2006 running the grid utilities of the utilities mode (GRID_CMATH,
GRID_GMATH, GRID_NORM, GRID_STAN, GRID_BOOL, GRID_RNGFILT, GRID_POLYFILT,
GRID_ROUND, GRID_SMOOTH, GRID_RESAMPLE) from one command file on grids
written here. Every output is read back by the outside grid reader
tests/gridding/read_grd.py and compared node for node with numpy doing
the same operation; the polygon clip's inside test is shapely's, on the
installation's sample polygon table. Grids that do not match, and a flat
grid to normalise, give their message and no output and fail their line; with the map step
on, a written grid is mapped (the plot read by the outside plot decoder)
and a refused one is not."""
import json
import math
import re
import os
import subprocess
import unittest

import numpy as np
from shapely.geometry import Point, Polygon

from grid_map_test import write_grid
from grid_utilities_test import read_grid
from ov_run import ProgramRun

DECODER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "plotfile", "decode_plot.py")
NULL = -1e27
NX, NY, X0, Y0, STEP = 21, 19, 125.0, 125.0, 250.0


def failed_outputs(lines, log):
    """The output file that each failed EXECUTE line of the command file
    was to write, as its DEFINE lines name it, in the order of the log."""
    outputs = []
    for n in re.findall(r"EXECUTE: \S+ in line (\d+) failed\.", log):
        k = int(n) - 2
        while k >= 0 and not lines[k].startswith("EXECUTE: "):
            m = re.match(r"DEFINE: \S+ (?:OUTPUT_FILE|MODEL_C|OUTPUT_MODEL) (\S+)$", lines[k])
            if m:
                outputs.append(os.path.basename(m.group(1)))
            k -= 1
    return outputs


def sample_polygon(home):
    """The installation's sample polygon table (TABLES POLYGON_TABLE), as
    the first start copied it into the home folder, read by shapely."""
    table = os.path.join(home, "Documents", "Orvane2006", "Samples", "polygon.tab")
    with open(table) as f:
        return Polygon([tuple(float(v) for v in line.split("\t")[:2]) for line in f if line.strip()])


def grid_a():
    i, j = np.meshgrid(np.arange(NX), np.arange(NY), indexing="ij")
    a = 3.0 * i - 2.0 * j + 0.37 * ((7 * i + 3 * j) % 5) + 0.125
    a[4, 5] = NULL
    a[10, 0] = NULL
    return a


def grid_b():
    i, j = np.meshgrid(np.arange(NX), np.arange(NY), indexing="ij")
    b = 1.0 + ((i * j) % 7) - 0.5 * (i % 3)
    b[2, 2] = 0.0
    b[7, 3] = NULL
    return b


class GridRunners(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.run_ = ProgramRun(os.environ["OV2006"])
        # Runs even when the set-up fails, so nothing is left behind.
        cls.addClassCleanup(cls.run_.cleanup)
        cls.folder = os.path.join(cls.run_.home, "Grids")
        os.makedirs(cls.folder)
        p = cls.path
        cls.a, cls.b = grid_a(), grid_b()
        write_grid(p("a.grd"), X0, Y0, STEP, cls.a.tolist())
        write_grid(p("b.grd"), X0, Y0, STEP, cls.b.tolist())
        write_grid(p("small.grd"), X0, Y0, STEP, cls.a[:5, :5].tolist())
        write_grid(p("flat.grd"), X0, Y0, STEP, [[7.0] * 4 for _ in range(3)])

        def run(command, section, **keys):
            return ["DEFINE: %s %s %s" % (section, k, v) for k, v in keys.items()] + ["EXECUTE: " + command]

        lines = ["PROJECT: " + cls.folder, "DIMENSIONS: 0 5000 500 0 4500 500",
                 "DEFINE: GENERAL 2D_DISPLAY F", "DEFINE: GENERAL 3D_DISPLAY F", "DEFINE: GRIDMAP CREATE_DIAGRAM F"]
        lines += run("GRID_CMATH", "GRIDCMATH", CONSTANT=-4, OUTPUT_FILE=p("cmath.grd"), INPUT_FILE=p("a.grd"),
                     OPERATION=4)
        lines += run("GRID_GMATH", "GRID_GRID_MATH", MODEL_C=p("gmath.grd"), MODEL_B=p("b.grd"),
                     MODEL_A=p("a.grd"), OPERATION=4)
        lines += run("GRID_GMATH", "GRID_GRID_MATH", MODEL_C=p("mismatch.grd"), MODEL_B=p("small.grd"),
                     MODEL_A=p("a.grd"), OPERATION=1)
        lines += run("GRID_NORM", "GRID_NORMALIZE", MIN=10, MAX=20, OUTPUT_FILE=p("norm.grd"), INPUT_FILE=p("a.grd"))
        lines += run("GRID_NORM", "GRID_NORMALIZE", MIN=10, MAX=20, OUTPUT_FILE=p("flatnorm.grd"),
                     INPUT_FILE=p("flat.grd"))
        lines += run("GRID_STAN", "GRID_STANDARDIZE", ABSOLUTES="T", BACKGROUND_TO_ZERO="T",
                     BACKGROUND_THRESHOLD=0.5, OUTPUT_FILE=p("stan.grd"), INPUT_FILE=p("a.grd"))
        lines += run("GRID_BOOL", "GRID_TO_BOOLEAN", MIN_VALUE=5, MAX_VALUE=20.5, OUTPUT_FILE=p("bool.grd"),
                     INPUT_FILE=p("a.grd"))
        lines += run("GRID_RNGFILT", "GRID_RANGE_FILTER", LOW_PASS_THRESHOLD=30, LOW_PASS_REPLACEMENT=30,
                     HIGH_PASS_FILTER="T", HIGH_PASS_THRESHOLD=0, HIGH_PASS_REPLACEMENT=-1,
                     OUTPUT_FILE=p("range.grd"), INPUT_FILE=p("a.grd"), LOW_PASS_FILTER="T")
        lines += run("GRID_POLYFILT", "GRID_POLYFILTER", OPERATION=2, INNER_REPLACEMENT=0, OUTER_REPLACEMENT=99,
                     INNER_GRID=p("b.grd"), OUTER_GRID=p("b.grd"), OUTPUT_FILE=p("outside.grd"),
                     INPUT_FILE=p("a.grd"))
        lines += run("GRID_POLYFILT", "GRID_POLYFILTER", OPERATION=3, OUTPUT_FILE=p("inside.grd"))
        lines += run("GRID_POLYFILT", "GRID_POLYFILTER", OPERATION=3, INNER_GRID=p("small.grd"),
                     OUTPUT_FILE=p("clipmismatch.grd"))
        lines += run("GRID_ROUND", "GRID_ROUNDING", INTERVAL=2.5, OUTPUT_FILE=p("round.grd"), INPUT_FILE=p("a.grd"))
        lines += run("GRID_SMOOTH", "GRID_SMOOTHING", ITERATIONS=2, OUTPUT_FILE=p("smooth.grd"),
                     INPUT_FILE=p("a.grd"), FILTER_SIZE=1)
        lines += run("GRID_RESAMPLE", "GRID_RESAMPLE", INPUT_FILE=p("a.grd"), OUTPUT_FILE=p("resample.grd"),
                     SECTORS=4)
        # With the map step on: a grid written is mapped, a refused one is not.
        lines += ["DEFINE: GRIDMAP CREATE_DIAGRAM T", "DEFINE: GRIDMAP 2D T", "DEFINE: CONTOURS CONFIRM F",
                  "DEFINE: COLORFILL CONFIRM_INTERVAL F", "DEFINE: GENERAL 2D_OUTPUT " + p("mapped.vs6")]
        lines += run("GRID_BOOL", "GRID_TO_BOOLEAN", OUTPUT_FILE=p("bool_mapped.grd"))
        lines += ["DEFINE: GENERAL 2D_OUTPUT " + p("not_mapped.vs6")]
        lines += run("GRID_NORM", "GRID_NORMALIZE", OUTPUT_FILE=p("flatnorm.grd"), INPUT_FILE=p("flat.grd"))
        rc, out, cls.log = cls.run_.run_command_file(p("grids.kcl"), "\n".join(lines + ["EXIT:", ""]), timeout=110)
        # The refused lines fail, so the /HIDE run ends with status 1.
        assert rc == 1, out
        cls.lines = lines

    def test_the_refused_lines_fail(self):
        self.assertEqual(failed_outputs(self.lines, self.log),
                         ["mismatch.grd", "flatnorm.grd", "clipmismatch.grd", "flatnorm.grd"])

    @classmethod
    def path(cls, name):
        return os.path.join(cls.folder, name)

    def output(self, name, lattice=(NX, NY, X0, Y0, STEP, STEP)):
        path = self.path(name)
        self.assertTrue(os.path.exists(path), "%s was not written:\n%s" % (name, self.log[-3000:]))
        ncols, nrows, xmin, ymin, xs, ys, nodes = read_grid(path)
        self.assertEqual((ncols, nrows, xmin, ymin, xs, ys), lattice)
        return np.array(nodes)

    def assert_nodes(self, got, want):
        self.assertEqual(got.shape, want.shape)
        for (i, j), w in np.ndenumerate(want):
            self.assertTrue(math.isclose(got[i, j], w, rel_tol=1e-12, abs_tol=1e-9),
                            "node (%d, %d): %r, numpy %r" % (i, j, got[i, j], w))

    def defined(self, grid):
        return grid > -9.99999e26

    def test_constant_and_grid_math(self):
        a, b = self.a, self.b
        self.assert_nodes(self.output("cmath.grd"), np.where(self.defined(a), a / -4.0, NULL))
        both = self.defined(a) & self.defined(b)
        with np.errstate(divide="ignore", invalid="ignore"):
            quotient = np.where(b == 0, 0.0, a / b)
        self.assert_nodes(self.output("gmath.grd"), np.where(both, quotient, NULL))
        self.assertFalse(os.path.exists(self.path("mismatch.grd")))
        self.assertIn("Grid dimensions must match [a.grd,small.grd].", self.log)

    def test_normalise_and_standardise(self):
        a = self.a
        d = self.defined(a)
        lo, hi = a[d].min(), a[d].max()
        self.assert_nodes(self.output("norm.grd"), np.where(d, 10 + (a - lo) / (hi - lo) * 10, NULL))
        z = np.abs((a - a[d].mean()) / a[d].std(ddof=1))
        self.assert_nodes(self.output("stan.grd"), np.where(d, np.where(z < 0.5, 0.0, z), NULL))
        # A flat grid cannot be normalised: nothing is written.
        self.assertFalse(os.path.exists(self.path("flatnorm.grd")))
        self.assertIn("flat.grd", self.log)

    def test_the_output_is_mapped_only_when_it_was_written(self):
        self.assertTrue(os.path.exists(self.path("bool_mapped.grd")))
        plot = self.path("mapped.vs6")
        self.assertTrue(os.path.exists(plot), self.log[-3000:])
        done = subprocess.run(["/usr/bin/python3", DECODER, plot], capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIsNone(json.loads(done.stdout)["error"])
        self.assertFalse(os.path.exists(self.path("not_mapped.vs6")))

    def test_boolean_and_range_filters(self):
        a = self.a
        self.assert_nodes(self.output("bool.grd"), np.where((a >= 5) & (a <= 20.5), 1.0, 0.0))
        d = self.defined(a)
        filtered = np.where(a > 30, 30.0, a)
        filtered = np.where(filtered < 0, -1.0, filtered)
        self.assert_nodes(self.output("range.grd"), np.where(d, filtered, NULL))

    def test_polygon_clip_against_shapely(self):
        polygon = sample_polygon(self.run_.home)
        inside = np.array([[polygon.contains(Point(X0 + i * STEP, Y0 + j * STEP)) for j in range(NY)]
                           for i in range(NX)])
        self.assertTrue(inside.any() and not inside.all())
        self.assert_nodes(self.output("outside.grd"), np.where(inside, self.a, 99.0))
        self.assert_nodes(self.output("inside.grd"), np.where(inside, self.b, self.a))
        self.assertFalse(os.path.exists(self.path("clipmismatch.grd")))
        self.assertIn("[a.grd,small.grd]", self.log)

    def test_rounding_goes_to_the_even_multiple(self):
        a = self.a
        self.assert_nodes(self.output("round.grd"), np.where(self.defined(a), 2.5 * np.round(a / 2.5), NULL))

    def test_smoothing_two_passes_of_the_weighted_window(self):
        # Filter size 1: neighbours within squared node distance 2 (1.1 f)^2,
        # weight 1 / d^2 (1 for the node itself), null nodes left out.
        v = self.a.copy()
        for _ in range(2):
            out = np.empty_like(v)
            for i in range(NX):
                for j in range(NY):
                    s = w = 0.0
                    for di in range(-2, 3):
                        for dj in range(-2, 3):
                            a, b, d2 = i + di, j + dj, di * di + dj * dj
                            if 0 <= a < NX and 0 <= b < NY and d2 <= 2 * 1.1 ** 2 and v[a, b] > -1e27:
                                weight = 1.0 if d2 == 0 else 1.0 / d2
                                s += weight * v[a, b]
                                w += weight
                    out[i, j] = s / w if w > 0 else NULL
            v = out
        self.assert_nodes(self.output("smooth.grd"), v)

    def test_resampling_onto_the_project_dimensions(self):
        # Four sectors of 90 whole degrees of azimuth around each new node;
        # the nearest defined node of each, weighted by 1 / d^2.
        a = self.a
        sources = [(X0 + i * STEP, Y0 + j * STEP, a[i, j]) for i in range(NX) for j in range(NY) if a[i, j] > -1e27]
        want = np.empty((11, 10))
        for i in range(11):
            for j in range(10):
                x, y = i * 500.0, j * 500.0
                nearest = {}
                for sx, sy, sz in sources:
                    d2 = (sx - x) ** 2 + (sy - y) ** 2
                    k = int(np.rint(math.degrees(math.atan2(sx - x, sy - y)) % 360)) // 90
                    if k < 4 and (k not in nearest or d2 < nearest[k][0]):
                        nearest[k] = (d2, sz)
                want[i, j] = sum(z / d2 for d2, z in nearest.values()) / sum(1 / d2 for d2, _ in nearest.values())
        self.assert_nodes(self.output("resample.grd", (11, 10, 0.0, 0.0, 500.0, 500.0)), want)


if __name__ == "__main__":
    unittest.main()
