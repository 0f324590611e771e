"""OV2006 running GRIDMAP from a command file: a 2D map of a grid with
colour fill, labelled contours, cell values, faults and the colour legend,
read back by the outside plot decoder (tests/plotfile/decode_plot.py); a 3D
run whose scene xmllint reads; and the command's messages for what it
cannot do, as the execution log has them."""
import json
import os
import re
import subprocess
import sys
import unittest

from ov_run import ProgramRun, decimal_point

HERE = os.path.dirname(os.path.abspath(__file__))
DECODER = os.path.join(HERE, "..", "plotfile", "decode_plot.py")
GRID_READER = os.path.join(HERE, "..", "gridding", "read_grd.py")


def long_real(value):
    """The grid file's 23-character real: sign or blank, one digit, a
    point, fourteen digits, E, the exponent's sign and four digits."""
    mantissa, exponent = ("%.14E" % value).split("E")
    sign = " " if not mantissa.startswith("-") else "-"
    return "%s%sE%s%04d" % (sign, mantissa.lstrip("-"), "-" if int(exponent) < 0 else "+", abs(int(exponent)))


def write_grid(path, xmin, ymin, spacing, nodes, faults=()):
    """nodes[i][j]: column i (x), row j (y); faults: (x1, y1, x2, y2)."""
    lines = [long_real(xmin), long_real(ymin), str(len(nodes) - 1), str(len(nodes[0]) - 1),
             long_real(spacing), long_real(spacing)]
    for column in nodes:
        lines += [long_real(v) for v in column]
    if faults:
        lines.append("<FAULTS>")
        for segment in faults:
            lines += [long_real(v) for v in segment]
        lines.append("</FAULTS>")
    with open(path, "w", newline="") as f:
        f.write("\r\n".join(lines) + "\r\n")


class GridMapCommand(unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.folder = os.path.join(self.run_.home, "maps")
        os.makedirs(self.folder)
        # A plane rising 10 a column and 5 a row over 6 x 5 nodes, 10 apart,
        # with one fault across it.
        self.grid = self.path("plane.grd")
        write_grid(self.grid, 1000, 2000, 10, [[10 * i + 5 * j for j in range(5)] for i in range(6)],
                   faults=[(1005, 2000, 1045, 2040)])

    def path(self, name):
        return os.path.join(self.folder, name)

    def run_commands(self, lines, status=0):
        """Runs the lines with /HIDE; status is the exit status expected (1
        when a line fails)."""
        text = "\n".join(["DEFINE: GENERAL 2D_DISPLAY F", "DEFINE: GENERAL 3D_DISPLAY F"] + lines + ["EXIT:", ""])
        rc, out, log = self.run_.run_command_file(self.path("map.kcl"), text, timeout=90)
        self.assertEqual(rc, status, out)
        return log

    @staticmethod
    def failed_lines(log):
        """The command-file lines of the GRIDMAP runs that failed."""
        return [int(n) for n in re.findall(r"EXECUTE: GRIDMAP in line (\d+) failed\.", log)]

    def map_lines(self, **settings):
        """GRIDMAP over the existing grid, 2D, into map.vs6; keyword
        arguments "SECTION__KEY" override."""
        values = {
            "GENERAL 2D_OUTPUT": self.path("map.vs6"),
            "GENERAL 3D_OUTPUT": self.path("scene.xml"),
            "GRIDMAP CREATE_NEW_GRID": "F",
            "GRIDMAP OLD_GRID_NAME": self.grid,
            "GRIDMAP CREATE_DIAGRAM": "T",
            "GRIDMAP 2D": "T",
            "GRIDMAP DATAGRID_BASED": "T",
            "COLORFILL INCLUDE_COLORFILL": "T",
            "COLORFILL CONFIRM_INTERVAL": "F",
            "CONTOURS INCLUDE_CONTOURS": "T",
            "CONTOURS REGULAR_INTERVALS": "T",
            "CONTOURS CONFIRM": "F",
            "CONTOURS INCLUDE_LABELS": "T",
            "CELLMAP INCLUDE": "T",
            "FAULTMAP INCLUDE": "T",
            "FAULTMAP FAULT_LTYPE": "Solid/3/Red",
            "2D_COLOR_LEGEND ACTIVE": "T",
            "SYMAP PLOT_SYMBOLS": "F",
            "RADLAB PLOT_LABELS": "F",
        }
        for key, value in settings.items():
            values[key.replace("__", " ")] = value
        return ["DEFINE: %s %s" % (k, v) for k, v in values.items()] + ["EXECUTE: GRIDMAP"]

    def decode(self, plot):
        done = subprocess.run(["/usr/bin/python3", DECODER, plot], capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        decoded = json.loads(done.stdout)
        self.assertIsNone(decoded["error"])
        return decoded["records"]

    def test_a_2d_map_holds_every_layer_in_order(self):
        log = self.run_commands(self.map_lines())
        self.assertTrue(os.path.exists(self.path("map.vs6")), log)
        records = self.decode(self.path("map.vs6"))
        kinds = [r.get("kind") for r in records]

        # The colour fill: one record of the cells' triangles over the
        # grid's z range 0 .. 70.
        fills = [r for r in records if r.get("kind") == "color_fill"]
        self.assertEqual(len(fills), 1)
        self.assertEqual((fills[0]["fields"]["z_min"], fills[0]["fields"]["z_max"]), (0.0, 70.0))
        self.assertEqual(len(fills[0]["blob"]), 5 * 4 * 4)  # four triangles a cell
        point = decimal_point()
        grouping = "." if point == "," else ","
        # Contours: polylines, some labelled with their level.
        lines = [r for r in records if r.get("kind") == "polyline"]
        self.assertTrue(lines)
        labels = [r["fields"]["caption"] for r in lines if r["fields"]["caption"]]
        self.assertTrue(labels, "no labelled contour")
        for label in labels:
            float(label.replace(grouping, "").replace(point, "."))
        # The fault: one line record in its line type.
        faults = [r for r in records if r.get("kind") == "line" and r["fields"]["line_type.width"] == 3]
        self.assertEqual(len(faults), 1)
        f = faults[0]["fields"]
        self.assertEqual((f["x1"], f["y1"], f["x2"], f["y2"]), (1005.0, 2000.0, 1045.0, 2040.0))
        # The cells: one text per node.
        texts = [r for r in records if r.get("kind") == "text"]
        self.assertEqual(len(texts), 30)
        # Shown in the locale's form.
        values = sorted(float(t["fields"]["text"].replace(grouping, "").replace(point, ".")) for t in texts)
        self.assertEqual(values, sorted(10.0 * i + 5.0 * j for i in range(6) for j in range(5)))
        # The order: fill, contours, faults, cells, legend last.
        self.assertLess(kinds.index("color_fill"), kinds.index("polyline"))
        last_polyline = len(kinds) - 1 - kinds[::-1].index("polyline")
        self.assertLess(last_polyline, records.index(faults[0]))
        self.assertLess(records.index(faults[0]), kinds.index("text"))
        self.assertEqual(kinds[-1], "color_legend")
        legend = records[-1]["fields"]
        self.assertEqual((legend["z_min"], legend["z_max"]), (0.0, 70.0))

    def test_a_3d_map_writes_a_scene_that_xmllint_reads(self):
        self.run_commands(self.map_lines(GRIDMAP__2D="F"))
        scene = self.path("scene.xml")
        self.assertTrue(os.path.exists(scene))
        check = subprocess.run(["xmllint", "--noout", "--nonet", scene], capture_output=True, text=True)
        self.assertEqual(check.returncode, 0, check.stderr)
        with open(scene, encoding="iso-8859-1") as f:
            text = f.read()
        self.assertIn("Surface", text)
        self.assertIn("ELEVGRID", text)
        self.assertIn("plane.grd", text)
        self.assertFalse(os.path.exists(self.path("map.vs6")))

    def test_the_command_says_what_it_cannot_do(self):
        lines = self.map_lines(GRIDMAP__CREATE_DIAGRAM="F")
        lines += self.map_lines(GRIDMAP__OLD_GRID_NAME=self.path("missing.grd"))
        lines += self.map_lines(GRIDMAP__CREATE_NEW_GRID="T",
                                GRIDMAP__NEW_GRID_NAME=self.path("nowhere/new.grd"))
        log = self.run_commands(lines, status=1)
        # Each refused run fails its line (the file's lines count from 1,
        # after the two display lines).
        executes = [2 + i + 1 for i, line in enumerate(lines) if line == "EXECUTE: GRIDMAP"]
        self.assertEqual(self.failed_lines(log), executes)
        self.assertIn("ERROR: Sorry ... You must either elect to create a grid model", log)
        self.assertIn("grid model does not exist. Solutions;", log)
        self.assertIn("The output model's path [%s] is invalid." % self.path("nowhere/new.grd"), log)
        self.assertFalse(os.path.exists(self.path("map.vs6")))
        self.assertFalse(os.path.exists(self.path("nowhere")))

    def test_a_damaged_grid_fails_its_line_naming_the_file(self):
        # The header asks for 6 x 5 nodes; the file ends after four of them.
        damaged = self.path("cut.grd")
        with open(self.grid, newline="") as f:
            head = f.read().split("\r\n")[:10]
        with open(damaged, "w", newline="") as f:
            f.write("\r\n".join(head) + "\r\n")
        lines = self.map_lines(GRIDMAP__OLD_GRID_NAME=damaged)
        good = self.map_lines()
        log = self.run_commands(lines + good, status=1)
        self.assertIn('ERROR: Grid file "%s" is short' % damaged, log)
        self.assertEqual(self.failed_lines(log), [2 + len(lines)])
        # The line after it still ran, and made its map.
        self.assertTrue(os.path.exists(self.path("map.vs6")), log)

    def test_a_failed_layer_leaves_the_map_saved_without_its_later_layers(self):
        # Levels from the contour-line table, which cannot be read: in its
        # default place in the user's Samples folder stands a folder.
        samples = os.path.join(os.path.dirname(self.run_.user_folder), "Samples")
        os.makedirs(os.path.join(samples, "contours.tab"))
        log = self.run_commands(self.map_lines(CONTOURS__REGULAR_INTERVALS="F"), status=1)
        self.assertEqual(len(self.failed_lines(log)), 1)
        self.assertIn("ERROR: Cannot open the contour-line table file", log)
        self.assertIn("ERROR: contouring failed", log)
        kinds = [r.get("kind") for r in self.decode(self.path("map.vs6"))]
        self.assertIn("color_fill", kinds)
        for later in ("polyline", "text", "color_legend"):
            self.assertNotIn(later, kinds)
    # ---- Gridding from points ----

    def write_points(self):
        """36 points on a jittered 6 x 6 pattern over 0..100, z a plane
        0.5 x + 0.25 y plus a small deterministic wobble."""
        path = self.path("points.txt")
        rows = []
        for i in range(6):
            for j in range(6):
                x = 20.0 * i + (3.0 if j % 2 else 0.0)
                y = 20.0 * j + (2.0 if i % 2 else 0.0)
                z = 0.5 * x + 0.25 * y + ((i * 7 + j * 3) % 5) * 0.1
                # Numbers of a point file are read in the locale's form.
                rows.append("\t".join(("%g" % v).replace(".", decimal_point()) for v in (x, y, z)))
        with open(path, "w", newline="") as f:
            f.write("\r\n".join(rows) + "\r\n")
        return path

    def gridding_lines(self, method, grid, diagram="F"):
        points = self.write_points()
        return self.map_lines(**{
            "GRIDMAP__CREATE_NEW_GRID": "T",
            "GRIDMAP__NEW_GRID_NAME": grid,
            "GRIDMAP__DATAGRID_BASED": "F",
            "GRIDMAP__ASCII_FILE": points,
            "GRIDMAP__ASCII_X_COLUMN": "1",
            "GRIDMAP__ASCII_Y_COLUMN": "2",
            "GRIDMAP__ASCII_Z_COLUMN": "3",
            "GRIDMAP__ASCII_DELIMITER": "1",
            "GRIDMAP__CREATE_DIAGRAM": diagram,
            "GRIDDING__METHOD": str(method),
            "CELLMAP__INCLUDE": "F",
            "FAULTMAP__INCLUDE": "F",
        })

    def read_grid(self, path):
        """The grid through the outside reader: (ncols, nrows, nodes)."""
        done = subprocess.run(["/usr/bin/python3", GRID_READER, path], capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        out = done.stdout.split()
        ncols, nrows = int(out[0]), int(out[1])
        header = [float(v) for v in out[2:6]]  # xmin, ymin, xspacing, yspacing
        nodes = [float(v) for v in out[6:6 + ncols * nrows]]
        return ncols, nrows, header, nodes

    def point_z_range(self):
        zs = []
        for i in range(6):
            for j in range(6):
                x = 20.0 * i + (3.0 if j % 2 else 0.0)
                y = 20.0 * j + (2.0 if i % 2 else 0.0)
                zs.append(0.5 * x + 0.25 * y + ((i * 7 + j * 3) % 5) * 0.1)
        return min(zs), max(zs)

    def test_each_gridding_method_writes_a_grid(self):
        # Methods whose nodes are weighted means of the points stay within
        # the points' z range; distances and counts are not negative; the
        # fitted surfaces may reach beyond the points by a little.
        z_min, z_max = self.point_z_range()
        spread = z_max - z_min
        within, not_negative, fitted = "within", "not negative", "fitted"
        cases = {1: within, 2: within, 3: fitted, 4: fitted, 5: within, 6: within, 7: not_negative, 8: within,
                 9: fitted, 10: fitted, 11: not_negative, 12: not_negative}
        lines = ["DEFINE: GRIDSIZE DIMENSIONING_METHOD 2", "DEFINE: GRIDSIZE NODE_DENSITY 11",
                 "DEFINE: PROJECT HARDWIRE_DIMENSIONS F", "DEFINE: PROJECT CONFIRM_DIMENSIONS F",
                 "DEFINE: DECLUSTER DECLUSTER F"]
        for method in cases:
            lines += self.gridding_lines(method, self.path("method%d.grd" % method))
        log = self.run_commands(lines)
        for method, expectation in cases.items():
            with self.subTest(method=method):
                grid = self.path("method%d.grd" % method)
                self.assertTrue(os.path.exists(grid), log[-3000:])
                ncols, nrows, header, nodes = self.read_grid(grid)
                # 11 nodes along the longer side: the points span 103 in x
                # and 102 in y, so the spacing is 10.3 both ways, from the
                # points' minima to at least their maxima.
                xmin, ymin, xspacing, yspacing = header
                self.assertEqual((xmin, ymin), (0.0, 0.0))
                self.assertAlmostEqual(xspacing, 10.3, places=9)
                self.assertAlmostEqual(yspacing, 10.3, places=9)
                self.assertGreaterEqual((ncols - 1) * xspacing, 103 - 1e-9)
                self.assertLessEqual((ncols - 2) * xspacing, 103 + 1e-9)
                self.assertEqual(nrows, 11)
                defined = [v for v in nodes if v > -9.99999e26]
                self.assertTrue(defined)
                if expectation == within:
                    self.assertGreaterEqual(min(defined), z_min - 1e-9)
                    self.assertLessEqual(max(defined), z_max + 1e-9)
                elif expectation == not_negative:
                    self.assertGreaterEqual(min(defined), 0)
                else:
                    self.assertGreaterEqual(min(defined), z_min - spread)
                    self.assertLessEqual(max(defined), z_max + spread)
        self.assertFalse(os.path.exists(self.path("map.vs6")))

    def test_points_from_a_file_are_gridded_and_mapped(self):
        grid = self.path("from_points.grd")
        lines = ["DEFINE: GRIDSIZE DIMENSIONING_METHOD 2", "DEFINE: GRIDSIZE NODE_DENSITY 11",
                 "DEFINE: PROJECT HARDWIRE_DIMENSIONS F", "DEFINE: PROJECT CONFIRM_DIMENSIONS F",
                 "DEFINE: DECLUSTER DECLUSTER F"] + self.gridding_lines(2, grid, diagram="T")
        log = self.run_commands(lines)
        self.assertTrue(os.path.exists(grid), log[-3000:])
        records = self.decode(self.path("map.vs6"))
        kinds = [r.get("kind") for r in records]
        # The map's colour range is that of the points, not of the grid.
        fill = records[kinds.index("color_fill")]["fields"]
        z_min, z_max = self.point_z_range()
        self.assertAlmostEqual(fill["z_min"], z_min, places=9)
        self.assertAlmostEqual(fill["z_max"], z_max, places=9)
        self.assertIn("polyline", kinds)
        self.assertEqual(kinds[-1], "color_legend")


if __name__ == "__main__":
    unittest.main()
