"""End-to-end runs of ISOPACH and ISOPACH_3D on the shared fixture project
(tests/data/projects/fixture_project.kcl), gridded by the closest point:
the isopach grid, turned into "x y z" lines here and read by gdalinfo
-stats, holds at every node the nearest hole's Topsoil top minus the
nearest hole's Silt base, both worked out here from the database and the
survey; the 3D isopach scene passes xmllint against the viewer's DTD, its
"Volume = " note is the sum of (top - base) x cell area over the unit
grids, and the clipped grids are written beside them. LITH_SURFACE cuts a
model file written here with a surface grid written here: the plot
decoder finds one polyfill in its type's Background colour at exactly the
cells worked out here from the model's bands and the nearest surface
node."""
import json
import math
import os
import re
import sqlite3
import subprocess
import unittest

from grid_map_test import long_real, write_grid
from grid_utilities_test import read_grid
from ov_run import FixtureProjectRuns, FixtureProjectTest, gdal_grid_statistics

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DTD = os.path.join(SOURCE, "app", "vistrex3d2006", "Vistrex3D2006.dtd")
DECODER = os.path.join(SOURCE, "tests", "plotfile", "decode_plot.py")

SETTINGS = [
    ("GENERAL", "2D_DISPLAY", "F"), ("GENERAL", "3D_DISPLAY", "F"),
    ("PROJECT", "HARDWIRE_DIMENSIONS", "T"), ("PROJECT", "CONFIRM_DIMENSIONS", "F"),
    ("GRIDDING", "METHOD", "8"), ("DECLUSTER", "DECLUSTER", "F"),
    ("ISOPACH", "SUPERFACE", "1"), ("ISOPACH", "SUBFACE", "2"),
]


def contacts(database, unit, top):
    """(x, y, z) of the unit's top (or base) in every enabled hole: vertical
    holes straight down, the others along their one survey row."""
    db = sqlite3.connect(database)
    try:
        rows = db.execute(
            "SELECT l.Easting, l.Northing, l.Elevation, l.Orientation, s.Depth1, s.Depth2, o.Azimuth, o.Inclination "
            "FROM Stratigraphy s JOIN Location l ON l.BhId = s.BhId LEFT JOIN Orientation o ON o.BhId = s.BhId "
            "WHERE s.StratTypeId = ? AND l.Enabled = 1", (unit,)).fetchall()
    finally:
        db.close()
    points = []
    for x, y, z, orientation, d1, d2, azimuth, inclination in rows:
        depth = d1 if top else d2
        if orientation == 1 or azimuth is None:
            points.append((x, y, z - depth))
        else:
            h = depth * math.cos(math.radians(-inclination))
            points.append((x + h * math.sin(math.radians(azimuth)), y + h * math.cos(math.radians(azimuth)),
                           z - depth * math.sin(math.radians(-inclination))))
    return points


def nearest(points, x, y):
    """The nearest point's z, and whether it is nearer than the second by a margin."""
    d = sorted((math.hypot(px - x, py - y), pz) for px, py, pz in points)
    return d[0][1], len(d) < 2 or d[1][0] - d[0][0] > 1e-6


def read_model(path):
    """The lattice (x min, spacing, count for x, y and z) and voxels[k][j][i]."""
    with open(path) as f:
        lines = f.read().split()
    header = [float(v) for v in lines[:12]]
    axes = [(header[a], header[a + 2], int(header[a + 3]) + 1) for a in (0, 4, 8)]
    (nx, ny, nz) = (axes[0][2], axes[1][2], axes[2][2])
    values = [float(v) for v in lines[12:12 + nx * ny * nz]]
    voxels = [[values[(k * ny + j) * nx:(k * ny + j + 1) * nx] for j in range(ny)] for k in range(nz)]
    return axes, voxels


def half_even(v):
    return int(round(v))


def find_file(folder, name):
    for f in os.listdir(folder):
        if f.lower() == name.lower():
            return os.path.join(folder, f)
    return None


def write_lith_model(model):
    """A lithology model over 21 x 21 columns 50 apart, layers 200 to 260
    every 10: voxel (i, j, k) holds type 1 + (i + j + k) % 3."""
    header = [0, 1000, 50, 20, 0, 1000, 50, 20, 200, 260, 10, 6]
    with open(model, "w", newline="") as f:
        lines = [long_real(v) if n % 4 != 3 else str(v) for n, v in enumerate(header)]
        lines += [long_real(1 + (i + j + k) % 3) for k in range(7) for j in range(21) for i in range(21)]
        f.write("\r\n".join(lines) + "\r\n")


class IsopachPrograms(FixtureProjectTest):
    def run_fixture(self, lines):
        return self.run_on_fixture("strat.kcl", ["DEFINE: %s %s %s" % s for s in SETTINGS] + lines, 110)

    def test_isopach_grid_and_3d_isopach_scene(self):
        iso = os.path.join(self.runs, "isopach.grd")
        scene = os.path.join(self.runs, "isopach3d.xml")
        log = self.run_fixture([
            "DEFINE: ISOPACH SAVE_GRID T", "DEFINE: ISOPACH GRID_NAME " + iso,
            "DEFINE: GENERAL 2D_OUTPUT " + os.path.join(self.runs, "isopach.vs6"),
            "EXECUTE: ISOPACH",
            "DEFINE: PEEKABOO_MODE ACTIVE T", "DEFINE: PEEKABOO_MODE CUTOFF 30",
            "DEFINE: GENERAL 3D_OUTPUT " + scene,
            "EXECUTE: ISOPACH_3D"])
        self.assertTrue(os.path.exists(iso), log)
        database = find_file(self.project, "fixture.sqlite")
        tops, bases = contacts(database, 1, True), contacts(database, 2, False)
        self.assertEqual((len(tops), len(bases)), (6, 5))

        ncols, nrows, xmin, ymin, xs, ys, nodes = read_grid(iso)
        self.assertEqual((ncols, nrows, xmin, ymin, xs, ys), (21, 21, 0, 0, 50, 50))
        expected = []
        checked = 0
        for j in range(nrows):
            for i in range(ncols):
                x, y = xmin + i * xs, ymin + j * ys
                t, t_sure = nearest(tops, x, y)
                b, b_sure = nearest(bases, x, y)
                expected.append(t - b)
                if t_sure and b_sure:
                    self.assertAlmostEqual(nodes[i][j], t - b, places=4, msg="node %d %d" % (i, j))
                    checked += 1
        self.assertGreater(checked, 300)

        # The grid read by GDAL's "x y z" reader.
        stats = gdal_grid_statistics((ncols, nrows, xmin, ymin, xs, ys, nodes), os.path.join(self.runs, "isopach.xyz"))
        self.assertAlmostEqual(stats["MINIMUM"], min(expected), places=3)
        self.assertAlmostEqual(stats["MAXIMUM"], max(expected), places=3)
        # Nodes as near to two holes as to one may take either: the mean is
        # that of the nodes the grid reader read.
        self.assertAlmostEqual(stats["MEAN"], sum(map(sum, nodes)) / (ncols * nrows), places=3)

        # The 3D isopach: the unit grids, the clipped grids and the scene.
        top_file = find_file(self.project, "Topsoil_Top.grd")
        base_file = find_file(self.project, "Silt -- upper_Base.grd")
        self.assertIsNotNone(top_file, os.listdir(self.project))
        self.assertIsNotNone(base_file, os.listdir(self.project))
        for f in (top_file, base_file):
            self.assertTrue(os.path.exists(f[:-4] + "_clipped" + f[-4:]), f)
        self.assertTrue(os.path.exists(scene), log)
        done = subprocess.run(["xmllint", "--noout", "--nonet", "--dtdvalid", DTD, scene],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.assertEqual(done.returncode, 0, done.stdout.decode(errors="replace"))
        tn, tr, _, _, txs, tys, top = read_grid(top_file)
        _, _, _, _, _, _, base = read_grid(base_file)
        volume = sum((top[i][j] - base[i][j]) * txs * tys for i in range(tn) for j in range(tr)
                     if top[i][j] > -9.99999e26 and base[i][j] > -9.99999e26)
        with open(scene, encoding="iso-8859-1") as f:
            text = f.read()
        notes = re.findall(r"<INFO>Volume = ([^<]*)</INFO>", text)
        self.assertEqual(len(notes), 1, text[-2000:])
        self.assertEqual(int(re.sub(r"[^0-9-]", "", notes[0])), round(volume))
        self.assertIn('<GROUP Name="Topsoil"', text)

    def test_lithology_surface_map_cells(self):
        # A surface falling 1 a column from 250 over 21 x 21 nodes 50 apart.
        surface = os.path.join(self.runs, "surface.grd")
        write_grid(surface, 0, 0, 50, [[250.0 - i for j in range(21)] for i in range(21)])
        # A lithology model of our own over the same lattice, layers 200 to
        # 260 every 10: voxel (i, j, k) holds type 1 + (i + j + k) % 3.
        model = os.path.join(self.runs, "lith.mod")
        write_lith_model(model)
        cut = os.path.join(self.runs, "cut.grd")
        plot = os.path.join(self.runs, "lithsurface.vs6")
        log = self.run_fixture([
            "DEFINE: LITHOMOD CREATE_NEW_MODEL F", "DEFINE: LITHOMOD OLD_MODEL_NAME " + model,
            "DEFINE: LITH_SURFACE SURFACE_GRID " + surface, "DEFINE: LITH_SURFACE GRID_NAME " + cut,
            "DEFINE: DISCRETE_MAP PLOT_BACKGROUND T", "DEFINE: DISCRETE_MAP PLOT_PATTERNS F",
            "DEFINE: DISCRETE_MAP BEVEL_EDGES F", "DEFINE: DISCRETE_MAP PLOT_BORDERS F",
            "DEFINE: MAP_BORDER PLOT_BORDER F", "DEFINE: 2D_LEGEND_LITHOLOGY ACTIVE F",
            "DEFINE: GENERAL 2D_OUTPUT " + plot,
            "EXECUTE: LITH_SURFACE"])
        self.assertTrue(os.path.exists(plot), log)
        (xa, ya, za), voxels = read_model(model)
        db = sqlite3.connect(find_file(self.project, "fixture.sqlite"))
        colours = dict(db.execute('SELECT "G-Value", Background FROM LithType').fetchall())
        db.close()
        expected = {}
        for j in range(ya[2]):
            for i in range(xa[2]):
                x, y = xa[0] + i * xa[1], ya[0] + j * ya[1]
                c, r = half_even(x / 50), half_even(y / 50)
                value = 0.0
                if 0 <= c <= 20 and 0 <= r <= 20:
                    s = 250.0 - c
                    for k in range(za[2]):
                        z = za[0] + k * za[1]
                        if z - za[1] / 2 <= s <= z + za[1]:
                            value = voxels[k][j][i]
                if value in colours:
                    expected[(round(x, 6), round(y, 6))] = colours[value]
        self.assertGreater(len(expected), 0)
        done = subprocess.run(["/usr/bin/python3", DECODER, plot], capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        decoded = json.loads(done.stdout)
        self.assertIsNone(decoded["error"])
        drawn = {}
        for record in decoded["records"]:
            if record.get("kind") != "polyfill":
                continue
            points = record["blob"][:-1]
            cx = sum(p[0] for p in points) / len(points)
            cy = sum(p[1] for p in points) / len(points)
            drawn[(round(cx, 6), round(cy, 6))] = record["fields"]["fill_colour"]
        self.assertEqual(drawn, expected)



class FailedMaps(FixtureProjectRuns, unittest.TestCase):
    """A map that cannot be made fails its command-file line, and the /HIDE
    run then ends with status 1; the message says why."""

    def setUp(self):
        self.set_up_fixture_runs()

    def failed_lines(self, log):
        return [line for line in log if line.startswith("<<KCL>>EXECUTE: ") and line.endswith(" failed.")]

    def test_a_damaged_surface_grid_fails_lith_surface(self):
        model = os.path.join(self.runs, "lith.mod")
        write_lith_model(model)
        surface = os.path.join(self.runs, "damaged.grd")
        with open(surface, "w", newline="") as f:
            f.write("not a grid\r\n")
        cut = os.path.join(self.runs, "cut.grd")
        plot = os.path.join(self.runs, "lithsurface.vs6")
        log = self.run_fixture_commands([
            "DEFINE: LITHOMOD CREATE_NEW_MODEL F", "DEFINE: LITHOMOD OLD_MODEL_NAME " + model,
            "DEFINE: LITH_SURFACE SURFACE_GRID " + surface, "DEFINE: LITH_SURFACE GRID_NAME " + cut,
            "DEFINE: GENERAL 2D_OUTPUT " + plot,
            "EXECUTE: LITH_SURFACE"], timeout=110, line_fails=True)
        self.assertTrue(any(line.startswith("ERROR: ") and surface in line for line in log), log)
        failed = self.failed_lines(log)
        self.assertEqual(len(failed), 1, log)
        self.assertTrue(failed[0].startswith("<<KCL>>EXECUTE: LITH_SURFACE in line "), log)
        self.assertFalse(os.path.exists(cut), log)
        self.assertFalse(os.path.exists(plot), log)

    def test_a_unit_without_contacts_fails_2d_structure(self):
        grid = os.path.join(self.runs, "structure.grd")
        log = self.run_fixture_commands([
            "DEFINE: PROJECT HARDWIRE_DIMENSIONS T", "DEFINE: PROJECT CONFIRM_DIMENSIONS F",
            "DEFINE: 2D_STRUCTURE STRAT_UNIT 999", "DEFINE: 2D_STRUCTURE GRID_NAME " + grid,
            "EXECUTE: 2D_STRUCTURE"], timeout=110, line_fails=True)
        self.assertTrue(any("Unable to generate surface for" in line and "Only 0 point(s)." in line for line in log),
                        log)
        failed = self.failed_lines(log)
        self.assertEqual(len(failed), 1, log)
        self.assertTrue(failed[0].startswith("<<KCL>>EXECUTE: 2D_STRUCTURE in line "), log)
        self.assertFalse(os.path.exists(grid), log)

    def test_a_scene_that_cannot_be_made_fails_isopach_3d(self):
        scene = os.path.join(self.runs, "no such folder", "isopach.v3d")
        log = self.run_fixture_commands([
            "DEFINE: PROJECT HARDWIRE_DIMENSIONS T", "DEFINE: PROJECT CONFIRM_DIMENSIONS F",
            "DEFINE: GENERAL 3D_OUTPUT " + scene,
            "EXECUTE: ISOPACH_3D"], timeout=110, line_fails=True)
        self.assertEqual(len([line for line in log if line.startswith("ERROR: ") and scene in line]), 1, log)
        failed = self.failed_lines(log)
        self.assertEqual(len(failed), 1, log)
        self.assertTrue(failed[0].startswith("<<KCL>>EXECUTE: ISOPACH_3D in line "), log)
        self.assertFalse(os.path.exists(os.path.dirname(scene)), log)


if __name__ == "__main__":
    unittest.main()
