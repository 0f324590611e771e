"""OV2006 running the grid commands from a command file (grids.kcl /HIDE):
GRID_INIT writes an inclined plane whose dip and direction python works out
from three nodes; GRID_STATS reports on a small fixture grid as the golden
file has it; GRID_SLOPE agrees with gdaldem slope and aspect on the plane;
GRID_ABSOLUTE, GRID_DENSITY, GRID_LIMIT and GRID_MIN_AREA give the values
worked by hand. Every output is read back by the outside grid reader
tests/gridding/read_grd.py."""
import json
import math
import os
import re
import shutil
import subprocess
import unittest

from grid_map_test import write_grid
from ov_run import ProgramRun, decimal_point

HERE = os.path.dirname(os.path.abspath(__file__))
GRID_READER = os.path.join(HERE, "..", "gridding", "read_grd.py")
GOLDEN = os.path.join(HERE, "..", "data", "grid_statistics_report.txt")
DECODER = os.path.join(HERE, "..", "plotfile", "decode_plot.py")
NULL = -1e27


def read_grid(path):
    """(ncols, nrows, xmin, ymin, xspacing, yspacing, nodes[i][j]) by the outside reader."""
    done = subprocess.run(["/usr/bin/python3", GRID_READER, path], capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise AssertionError(done.stderr)
    out = done.stdout.split("\n")
    ncols, nrows = (int(v) for v in out[0].split())
    xmin, ymin, xs, ys = (float(v) for v in out[1:5])
    values = [float(v) for v in out[5:5 + ncols * nrows]]
    nodes = [values[i * nrows:(i + 1) * nrows] for i in range(ncols)]
    return ncols, nrows, xmin, ymin, xs, ys, nodes


def plane_attitude(p1, p2, p3):
    """Dip (degrees) and dip direction (azimuth of the downward slope) of the
    plane through three points, from the normal's components."""
    ux, uy, uz = (p2[k] - p1[k] for k in range(3))
    vx, vy, vz = (p3[k] - p1[k] for k in range(3))
    nx, ny, nz = uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx
    if nz < 0:
        nx, ny, nz = -nx, -ny, -nz
    dip = math.degrees(math.atan2(math.hypot(nx, ny), nz))
    direction = math.degrees(math.atan2(nx, ny)) % 360
    return dip, direction


class GridUtilityCommands(unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.folder = os.path.join(self.run_.home, "grids")
        os.makedirs(self.folder)

    def path(self, name):
        return os.path.join(self.folder, name)

    def run_commands(self, lines, status=0):
        """The log of the lines' run; status 1 when a line of them is to fail."""
        text = "\n".join(["PROJECT: " + self.folder, "DEFINE: GENERAL 2D_DISPLAY F", "DEFINE: GENERAL 3D_DISPLAY F",
                          "DEFINE: GRIDMAP CREATE_DIAGRAM F"] + lines + ["EXIT:", ""])
        rc, out, log = self.run_.run_command_file(self.path("grids.kcl"), text, timeout=90)
        self.assertEqual(rc, status, out)
        return log

    def init_plane_lines(self, dip, direction):
        return ["DIMENSIONS: 1000 1200 10 5000 5150 10",
                "DEFINE: PROJECT HARDWIRE_DIMENSIONS T", "DEFINE: PROJECT CONFIRM_DIMENSIONS F",
                "DEFINE: GRID_INIT GRID_NAME " + self.path("plane.grd"),
                "DEFINE: GRID_INIT HORIZONTAL F",
                "DEFINE: GRID_INIT DIP_AMOUNT " + str(dip),
                "DEFINE: GRID_INIT DIP_DIRECTION " + str(direction),
                "DEFINE: GRID_INIT REFERENCE_X 1100", "DEFINE: GRID_INIT REFERENCE_Y 5050",
                "DEFINE: GRID_INIT REFERENCE_Z 500",
                "EXECUTE: GRID_INIT"]

    def test_grid_init_plane_and_slope_against_gdaldem(self):
        log = self.run_commands(self.init_plane_lines(22.5, 120) + [
            "DEFINE: SLOPE_ASPECT INPUT_FILE " + self.path("plane.grd"),
            "DEFINE: SLOPE_ASPECT CALC_SLOPE T", "DEFINE: SLOPE_ASPECT SLOPE_GRID " + self.path("slope.grd"),
            "DEFINE: SLOPE_ASPECT CALC_ASPECT T", "DEFINE: SLOPE_ASPECT ASPECT_GRID " + self.path("aspect.grd"),
            "DEFINE: SLOPE_ASPECT CALC_DERIV F", "DEFINE: SLOPE_ASPECT DERIV_GRID ",
            "DEFINE: SLOPE_ASPECT UNITS 1",
            "EXECUTE: GRID_SLOPE"])
        ncols, nrows, xmin, ymin, xs, ys, z = read_grid(self.path("plane.grd"))
        self.assertEqual((ncols, nrows, xmin, ymin, xs, ys), (21, 16, 1000.0, 5000.0, 10.0, 10.0), log)
        # The reference node (10, 5) carries the reference z.
        self.assertAlmostEqual(z[10][5], 500, places=9)
        # Three nodes far apart give the plane's attitude.
        points = [(xmin + i * xs, ymin + j * ys, z[i][j]) for i, j in ((0, 0), (20, 3), (7, 15))]
        dip, direction = plane_attitude(*points)
        self.assertAlmostEqual(dip, 22.5, places=9)
        self.assertAlmostEqual(direction, 120, places=9)
        # Every node lies on that plane.
        t = math.tan(math.radians(22.5))
        for i in range(ncols):
            for j in range(nrows):
                dx, dy = (i - 10) * xs, (j - 5) * ys
                expected = 500 - t * (dx * math.sin(math.radians(120)) + dy * math.cos(math.radians(120)))
                self.assertAlmostEqual(z[i][j], expected, places=8)

        # gdaldem on the same plane, written as an ESRI ASCII grid with its
        # cell centres on the nodes.
        if shutil.which("gdaldem") is None:
            self.skipTest("gdaldem is not installed")
        asc = self.path("plane.asc")
        with open(asc, "w") as f:
            f.write("ncols %d\nnrows %d\nxllcenter %r\nyllcenter %r\ncellsize %r\n" % (ncols, nrows, xmin, ymin, xs))
            for j in reversed(range(nrows)):
                f.write(" ".join(repr(z[i][j]) for i in range(ncols)) + "\n")
        theirs = {}
        for mode in ("slope", "aspect"):
            out = self.path("gdal_%s.asc" % mode)
            subprocess.run(["gdaldem", mode, "-q", "-of", "AAIGrid", asc, out], check=True, timeout=60)
            with open(out) as f:
                rows = [line.split() for line in f.read().split("\n")]
            data = [r for r in rows if r and not r[0][0].isalpha()]
            theirs[mode] = [[float(v) for v in r] for r in data]
        ours = {"slope": read_grid(self.path("slope.grd"))[6], "aspect": read_grid(self.path("aspect.grd"))[6]}
        for mode in ("slope", "aspect"):
            for i in range(1, ncols - 1):
                for j in range(1, nrows - 1):
                    self.assertAlmostEqual(ours[mode][i][j], theirs[mode][nrows - 1 - j][i], delta=1e-3,
                                           msg="%s %d %d" % (mode, i, j))
                    self.assertAlmostEqual(ours[mode][i][j], 22.5 if mode == "slope" else 120, delta=1e-3)

    def test_reference_point_outside_warns_and_still_saves(self):
        lines = self.init_plane_lines(10, 0)
        lines[lines.index("DEFINE: GRID_INIT REFERENCE_X 1100")] = "DEFINE: GRID_INIT REFERENCE_X 99999"
        log = self.run_commands(lines)
        self.assertIn("Warning: Reference point is not within grid.", log)
        z = read_grid(self.path("plane.grd"))[6]
        self.assertEqual(z[0][0], 0.0)
        self.assertAlmostEqual(z[0][15], -150 * math.tan(math.radians(10)), places=9)

    def test_statistics_report_matches_the_golden_file(self):
        # 4 x 3 nodes, spacing 5, one null node and a gentle tilt.
        grid = self.path("small.grd")
        write_grid(grid, 100, 200, 5, [[1.5, 2, 2.5], [3, NULL, 4], [4.5, 5, 5.5], [6, 6.5, 7.25]])
        self.run_commands(["DEFINE: GRID_STATS INPUT_FILE " + grid, "DEFINE: GRID_STATS COMPUTE_DEVIATION T",
                           "DEFINE: GRID_STATS DIRECTIONAL_ANALYSES T", "EXECUTE: GRID_STATS"])
        with open(os.path.join(self.folder, "Untitled.Txt"), encoding="utf-8") as f:
            report = f.read()
        report = report.replace(grid, "small.grd")
        if decimal_point() == ",":
            # German separators back to the golden file's "." and ",".
            report = re.sub(r"(?<=\d)[.,](?=\d+(?![\de]))", lambda m: "." if m.group(0) == "," else ",", report)
        self.maxDiff = None
        with open(GOLDEN, encoding="utf-8") as f:
            self.assertEqual(report, f.read())

    def test_absolute_density_limit_and_min_area(self):
        write_grid(self.path("a.grd"), 0, 0, 2, [[-3, 1, NULL], [4, -0.5, 2]])
        write_grid(self.path("b.grd"), 0, 0, 2, [[-1, NULL, 5], [3, 0, 1]])
        write_grid(self.path("wide.grd"), 0, 0, 2, [[0, 0, 0], [0, 0, 0], [0, 0, 0]])
        # Blobs of 3 and 30 nodes on a 12 x 10 grid of spacing 1; a lone node
        # touches the large blob at a corner only.
        nodes = [[0.0] * 10 for _ in range(12)]
        for i, j in ((0, 9), (1, 9), (0, 8)):
            nodes[i][j] = 2.0
        for i in range(4, 10):
            for j in range(2, 7):
                nodes[i][j] = 1.0 + i + j
        nodes[3][1] = 9.0
        write_grid(self.path("blobs.grd"), 0, 0, 1, nodes)
        log = self.run_commands([
            "DEFINE: GRID_ABSOLUTE INPUT_FILE " + self.path("a.grd"),
            "DEFINE: GRID_ABSOLUTE OUTPUT_FILE " + self.path("abs.grd"),
            "EXECUTE: GRID_ABSOLUTE",
            "DEFINE: GRID_DENSITY INPUT_GRID " + self.path("a.grd"),
            "DEFINE: GRID_DENSITY DENSITY_FACTOR 3",
            "DEFINE: GRID_DENSITY OUTPUT_GRID " + self.path("density.grd"),
            "EXECUTE: GRID_DENSITY",
            "DEFINE: GRID_LIMIT_FILTER GRID_A " + self.path("a.grd"),
            "DEFINE: GRID_LIMIT_FILTER GRID_B " + self.path("b.grd"),
            "DEFINE: GRID_LIMIT_FILTER GRID_C " + self.path("low.grd"),
            "DEFINE: GRID_LIMIT_FILTER LOW_PASS T",
            "EXECUTE: GRID_LIMIT",
            "DEFINE: GRID_LIMIT_FILTER GRID_C " + self.path("high.grd"),
            "DEFINE: GRID_LIMIT_FILTER LOW_PASS F",
            "EXECUTE: GRID_LIMIT",
            "DEFINE: GRID_LIMIT_FILTER GRID_B " + self.path("wide.grd"),
            "DEFINE: GRID_LIMIT_FILTER GRID_C " + self.path("mismatch.grd"),
            "EXECUTE: GRID_LIMIT",
            "DEFINE: GRID_MIN_AREA_FILTER INPUT_FILE " + self.path("blobs.grd"),
            "DEFINE: GRID_MIN_AREA_FILTER OUTPUT_FILE " + self.path("large.grd"),
            "DEFINE: GRID_MIN_AREA_FILTER MIN_VALUE 0.5",
            "DEFINE: GRID_MIN_AREA_FILTER MIN_AREA 10",
            "EXECUTE: GRID_MIN_AREA",
        ], status=1)
        self.assertEqual(read_grid(self.path("abs.grd"))[6], [[3, 1, NULL], [4, 0.5, 2]], log)
        # Cell area 4 times the factor 3.
        self.assertEqual(read_grid(self.path("density.grd"))[6], [[-36, 12, NULL], [48, -6, 24]])
        self.assertEqual(read_grid(self.path("low.grd"))[6], [[-3, NULL, NULL], [3, -0.5, 1]])
        self.assertEqual(read_grid(self.path("high.grd"))[6], [[-1, 1, 5], [4, 0, 2]])
        self.assertFalse(os.path.exists(self.path("mismatch.grd")))
        self.assertIn("Grid dimensions must match [a.grd,wide.grd].", log)
        # The refused filter fails its line, and only that one.
        self.assertEqual(re.findall(r"EXECUTE: (\S+) in line (\d+) failed\.", log), [("GRID_LIMIT", "22")])
        large = read_grid(self.path("large.grd"))[6]
        expected = [[0.0] * 10 for _ in range(12)]
        for i in range(4, 10):
            for j in range(2, 7):
                expected[i][j] = 1.0 + i + j
        self.assertEqual(large, expected)

    def decode(self, plot):
        done = subprocess.run(["/usr/bin/python3", DECODER, plot], capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        decoded = json.loads(done.stdout)
        self.assertIsNone(decoded["error"])
        return decoded["records"]

    def test_histogram_cross_plot_and_fabric(self):
        # z = 2x + y over 5 x 4 nodes 10 apart: every cell triangle strikes
        # the same way.
        grid = self.path("tilt.grd")
        write_grid(grid, 0, 0, 10, [[2 * 10 * i + 10 * j for j in range(4)] for i in range(5)])
        # Observed z one above the nearest node; a row that is no number
        # and a point outside the grid are left out.
        sheet = self.path("points.atd")
        with open(sheet, "w", newline="") as f:
            f.write("\r\n".join(["1\t1\t1", "9\t11\t31", "21\t-2\t41", "abc\t0\t5", "500\t0\t7",
                                  "31\t29\t91", "40\t30\t111"]) + "\r\n")
        table = self.path("fabric.txt")
        log = self.run_commands([
            "DEFINE: GENERAL 2D_OUTPUT " + self.path("hist.vs6"),
            "DEFINE: GRID_HISTOGRAM INPUT_FILE " + grid, "DEFINE: GRID_HISTOGRAM DATA_TYPE 1",
            "EXECUTE: GRID_HIST",
            "DATASHEET: " + sheet,
            "DEFINE: GENERAL 2D_OUTPUT " + self.path("kgram.vs6"),
            "DEFINE: KGRAM GRID_NAME " + grid, "DEFINE: KGRAM X_COLUMN 1", "DEFINE: KGRAM Y_COLUMN 2",
            "DEFINE: KGRAM Z_COLUMN 3", "DEFINE: KGRAM SYMBOL 14/Red", "DEFINE: KGRAM SYMBOL_SIZE 2.5",
            "EXECUTE: GRID_KGRAM",
            "DEFINE: GENERAL 2D_OUTPUT " + self.path("fabric.vs6"),
            "DEFINE: FABRIC_ANALYSIS INPUT_GRID " + grid,
            "EXECUTE: FABRIC_ANALYSIS",
            "DEFINE: QU2TXT OUTPUT_FILE " + table, "DEFINE: QU2TXT DELIMITER 3",
            "DEFINE: QU2TXT EXPORT_TITLES yes", "DEFINE: QU2TXT REMOVE_COMMAS no", "DEFINE: QU2TXT EDIT_FILE no",
            "EXECUTE: QU2TXT",
        ])
        self.assertTrue(self.decode(self.path("hist.vs6")), log)
        point = decimal_point()
        texts = [r["fields"]["text"] for r in self.decode(self.path("kgram.vs6")) if r.get("kind") == "text"]
        self.assertIn("Correlation Coefficient = 1%s0" % point, texts)   # format_real drops trailing zeros
        symbols = [r for r in self.decode(self.path("kgram.vs6")) if r.get("kind") == "symbol"]
        self.assertEqual(len(symbols), 5)

        # Fabric: all 48 triangles in one class, so that class weighs
        # 179 / sqrt(180) = 13.34 and every triangle is marked at its cell
        # centre.
        marks = [r for r in self.decode(self.path("fabric.vs6")) if r.get("kind") == "symbol"]
        self.assertEqual(len(marks), 48)
        self.assertTrue(all(r["fields"]["number"] == 14 and r["fields"]["line_type.colour"] == 255 for r in marks))
        self.assertEqual(sorted({(r["fields"]["x"], r["fields"]["y"]) for r in marks}),
                         sorted((5.0 + 10 * i, 5.0 + 10 * j) for i in range(4) for j in range(3)))
        with open(table, encoding="utf-8") as f:
            rows = [line.split("\t") for line in f.read().splitlines() if line]
        self.assertEqual(rows[0][:2], ["Strike", "Weight"])
        weights = {int(r[0]): float(r[1].replace(point, ".")) for r in rows[1:181]}
        self.assertEqual(sorted(weights), list(range(180)))
        heavy = [k for k, w in weights.items() if w >= 7]
        self.assertEqual(len(heavy), 1)
        self.assertAlmostEqual(weights[heavy[0]], round(179 / math.sqrt(180), 2))
        # The plane falls toward the south-west; its strike runs 116.57 - 180 ...
        self.assertEqual(heavy[0], round(math.degrees(math.atan2(1, -2))) % 180)


if __name__ == "__main__":
    unittest.main()
