"""End-to-end runs of ISOPACH and ISOPACH_3D on the shared fixture project
(tests/data/projects/fixture_project.kcl), gridded by the closest point:
the isopach grid, turned into "x y z" lines here and read by gdalinfo
-stats, holds at every node the nearest hole's Topsoil top minus the
nearest hole's Silt base, both worked out here from the database and the
survey; the 3D isopach scene passes xmllint against the viewer's DTD, its
"Volume = " note is the sum of (top - base) x cell area over the unit
grids, and the clipped grids are written beside them."""
import math
import os
import re
import sqlite3
import subprocess
import unittest

from ov_run import ProgramRun

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DTD = os.path.join(SOURCE, "app", "vistrex3d2006", "Vistrex3D2006.dtd")
FIXTURE = os.path.join(SOURCE, "tests", "data", "projects", "fixture_project.kcl")
GRID_READER = os.path.join(SOURCE, "tests", "gridding", "read_grd.py")

SETTINGS = [
    ("GENERAL", "2D_DISPLAY", "F"), ("GENERAL", "3D_DISPLAY", "F"),
    ("PROJECT", "HARDWIRE_DIMENSIONS", "T"), ("PROJECT", "CONFIRM_DIMENSIONS", "F"),
    ("GRIDDING", "METHOD", "8"), ("DECLUSTER", "DECLUSTER", "F"),
    ("ISOPACH", "SUPERFACE", "1"), ("ISOPACH", "SUBFACE", "2"),
]


def read_grid(path):
    """(ncols, nrows, xmin, ymin, xspacing, yspacing, nodes[i][j]) by the outside reader."""
    done = subprocess.run(["/usr/bin/python3", GRID_READER, path], capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise AssertionError(done.stderr)
    out = done.stdout.split("\n")
    ncols, nrows = (int(v) for v in out[0].split())
    xmin, ymin, xs, ys = (float(v) for v in out[1:5])
    values = [float(v) for v in out[5:5 + ncols * nrows]]
    return ncols, nrows, xmin, ymin, xs, ys, [values[i * nrows:(i + 1) * nrows] for i in range(ncols)]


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


def find_file(folder, name):
    for f in os.listdir(folder):
        if f.lower() == name.lower():
            return os.path.join(folder, f)
    return None


class IsopachPrograms(unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.runs = os.path.join(self.run_.home, "runs")
        self.project = os.path.join(self.runs, "fixture")
        os.makedirs(self.project)

    def run_fixture(self, lines):
        with open(FIXTURE, newline="") as f:
            fixture = f.read().replace("\r\n", "\n").rstrip("\n").split("\n")
        text = "\n".join(fixture + ["DEFINE: %s %s %s" % s for s in SETTINGS] + lines + ["EXIT:", ""])
        rc, out, log = self.run_.run_command_file(os.path.join(self.runs, "strat.kcl"), text, timeout=110)
        self.assertEqual(rc, 0, out)
        return log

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

        # The grid as "x y z" lines, rows from the north, for GDAL's reader.
        xyz = os.path.join(self.runs, "isopach.xyz")
        with open(xyz, "w") as f:
            for j in reversed(range(nrows)):
                for i in range(ncols):
                    f.write("%r %r %r\n" % (xmin + i * xs, ymin + j * ys, nodes[i][j]))
        done = subprocess.run(["gdalinfo", "-stats", xyz], capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        stats = dict(re.findall(r"STATISTICS_(MINIMUM|MAXIMUM|MEAN)=(\S+)", done.stdout))
        self.assertAlmostEqual(float(stats["MINIMUM"]), min(expected), places=3)
        self.assertAlmostEqual(float(stats["MAXIMUM"]), max(expected), places=3)
        # Nodes as near to two holes as to one may take either: the mean is
        # that of the nodes the grid reader read.
        self.assertAlmostEqual(float(stats["MEAN"]), sum(map(sum, nodes)) / (ncols * nrows), places=3)
        for path in [xyz, xyz + ".aux.xml"]:
            if os.path.exists(path):
                os.remove(path)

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


if __name__ == "__main__":
    unittest.main()
