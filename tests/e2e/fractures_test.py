"""End-to-end run of the fracture programs (fractures.kcl beside this file)
on the shared fixture project (tests/data/projects/fixture_project.kcl):
FRAC_MODEL with NEGATE_NODES, FRAC2TXT with DELIMITER 44, FRAC2GU then
QU2TXT.

- xmllint validates the model's scene against the installed DTD; it
  names the model under its title and holds the 3D logs.
- Python's csv module reads FRAC2TXT's file: one row per fracture of the
  enabled boreholes (by name, then depth) equal to sqlite3's Fracture rows
  placed at their depth on the borehole path, worked out here from the
  Location and Orientation rows.
- The model file, read by the solid model reader below, equals the
  negated distance to the nearest disc that numpy works out by brute force
  for every voxel, within 1e-4 relative.
- QU2TXT's export of the datasheet that FRAC2GU filled holds the titles
  and, row for row, sqlite3's fracture rows with their stored X, Y, Z."""
import csv
import math
import os
import subprocess
import unittest
import xml.etree.ElementTree as ET

import numpy

from ov_run import FixtureProjectRuns, decimal_point

HERE = os.path.dirname(os.path.abspath(__file__))


def read_solid_model(path):
    """The axes (low, spacing, count) and the voxels [k, j, i] of a solid
    model file: twelve header lines (min, max, spacing, nodes - 1 for x,
    y and z), then one value a line, layer outermost, column innermost."""
    with open(path) as f:
        values = [float(v) for v in f.read().split()]
    axes = []
    for a in range(3):
        low, _, spacing, last = values[4 * a:4 * a + 4]
        axes.append((low, spacing, int(round(last)) + 1))
    nx, ny, nz = (a[2] for a in axes)
    voxels = numpy.array(values[12:])
    assert voxels.size == nx * ny * nz, (voxels.size, nx, ny, nz)
    return axes, voxels.reshape(nz, ny, nx)


def disc_distances(axes, discs):
    """The distance from every voxel centre to the nearest disc
    (x, y, z, azimuth, inclination, radius): the height above the disc's
    plane inside the rim, the distance to the rim circle beyond it. The
    plane's normal is (sin a sin i, cos a sin i, cos i)."""
    (x0, dx, nx), (y0, dy, ny), (z0, dz, nz) = axes
    z, y, x = numpy.meshgrid(z0 + dz * numpy.arange(nz), y0 + dy * numpy.arange(ny), x0 + dx * numpy.arange(nx),
                             indexing="ij")
    best = numpy.full(x.shape, numpy.inf)
    for cx, cy, cz, azimuth, inclination, radius in discs:
        a, i = math.radians(azimuth), math.radians(inclination)
        n = (math.sin(a) * math.sin(i), math.cos(a) * math.sin(i), math.cos(i))
        px, py, pz = x - cx, y - cy, z - cz
        h = px * n[0] + py * n[1] + pz * n[2]
        r = numpy.sqrt(numpy.maximum(px * px + py * py + pz * pz - h * h, 0))
        d = numpy.where(r < radius, numpy.abs(h), numpy.hypot(h, r - radius))
        best = numpy.minimum(best, d)
    return best


class Fractures(FixtureProjectRuns, unittest.TestCase):
    def setUp(self):
        self.set_up_fixture_runs()

    def sqlite(self, sql):
        done = subprocess.run(["sqlite3", os.path.join(self.project, "fixture.sqlite"), sql],
                              capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        return [line.split("|") for line in done.stdout.splitlines() if line]

    def validate(self, scene):
        dtd = os.path.join(os.path.dirname(os.path.abspath(os.environ["OV2006"])), "Vistrex3D2006.dtd")
        done = subprocess.run(["xmllint", "--noout", "--nonet", "--dtdvalid", dtd, scene],
                              capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)

    def path_positions(self):
        """Every fracture of the enabled boreholes, by name and depth: the
        disc centre on the path (a vertical hole straight down, BH-5 along
        its one survey direction), azimuth, inclination, radius, aperture."""
        rows = self.sqlite(
            "SELECT L.BhId, L.Easting, L.Northing, L.Elevation, F.Depth, F.Azimuth, F.Inclination, F.Radius, "
            "F.Aperture FROM Fracture F JOIN Location L ON L.BhId = F.BhId WHERE L.Enabled <> 0 "
            "ORDER BY L.Name, F.Depth;")
        surveys = {int(b): (float(a), float(i)) for b, a, i in
                   self.sqlite("SELECT BhId, Azimuth, Inclination FROM Orientation;")}
        out = []
        for row in rows:
            hole = int(row[0])
            e, n, top, depth, azimuth, inclination, radius, aperture = (float(v) for v in row[1:])
            a, i = surveys.get(hole, (0.0, -90.0))
            a, i = math.radians(a), math.radians(i)
            x = e + depth * math.cos(i) * math.sin(a)
            y = n + depth * math.cos(i) * math.cos(a)
            z = top + depth * math.sin(i)
            out.append((x, y, z, azimuth, inclination, radius, aperture))
        return out

    def test_model_text_and_datasheet_of_the_fixture_fractures(self):
        with open(os.path.join(HERE, "fractures.kcl")) as f:
            lines = [line.strip().replace("{runs}", self.runs) for line in f
                     if line.startswith(("DEFINE:", "EXECUTE:"))]
        log = self.run_fixture_commands(lines, timeout=110)
        join = "\n".join(log)
        self.assertNotIn("Unable to extract fracture data.", join)
        self.assertNotIn("Unable to load", join)  # VIEW_IN_EDITOR opens nothing in a batch run

        expected = self.path_positions()
        self.assertEqual(len(expected), 4)

        # FRAC2TXT: comma-separated, seven fields, six decimals, no header.
        with open(os.path.join(self.runs, "fractures.csv"), newline="") as f:
            rows = list(csv.reader(f))
        self.assertEqual(len(rows), len(expected), rows)
        for got, want in zip(rows, expected):
            self.assertEqual(len(got), 7, got)
            for text in got:
                self.assertRegex(text, r"^-?[0-9]+\.[0-9]{6}$")
            for g, w in zip(got, want):
                self.assertAlmostEqual(float(g), w, delta=1e-6 + 1e-9 * abs(w), msg=got)

        # FRAC_MODEL: the negated distance to the nearest disc everywhere.
        axes, voxels = read_solid_model(os.path.join(self.runs, "fractures.mod"))
        xs = [p[0] for p in expected]
        self.assertAlmostEqual(axes[0][0], min(xs), places=6)
        distances = disc_distances(axes, [p[:6] for p in expected])
        worst = numpy.max(numpy.abs(-voxels - distances) / numpy.maximum(distances, 1.0))
        self.assertLess(worst, 1e-4)
        # Negated, the largest value lies at the voxel nearest to a disc.
        self.assertAlmostEqual(float(distances.flat[numpy.argmax(voxels)]), float(distances.min()), places=6)

        scene = os.path.join(self.runs, "fractures.xml")
        self.validate(scene)
        with open(scene, encoding="utf-8") as f:
            text = f.read()
        self.assertIn("Fracture Distances", text)
        root = ET.parse(scene).getroot()
        self.assertIn("Logs", [g.get("Name") for g in root.iter("GROUP")])

        # FRAC2GU, exported by QU2TXT with its titles, TAB between fields.
        with open(os.path.join(self.runs, "sheet.txt"), encoding="utf-8") as f:
            table = [line.rstrip("\r\n").split("\t") for line in f]
        titles = ["Borehole", "Depth", "Easting", "Northing", "Elevation", "Direction", "Dip-Angle", "Color",
                  "Radius", "Aperture"]
        self.assertEqual([t.strip('"') for t in table[0][:10]], titles)
        data = [r for r in table[1:] if any(c.strip('"') for c in r)]
        stored = self.sqlite(
            "SELECT L.Name, F.Depth, F.X, F.Y, F.Z, F.Azimuth, F.Inclination, F.Color, F.Radius, F.Aperture "
            "FROM Fracture F JOIN Location L ON L.BhId = F.BhId WHERE L.Enabled <> 0 ORDER BY L.Name, F.Depth;")
        self.assertEqual(len(data), len(stored), table)
        point = decimal_point()

        def number(text):
            text = text.strip('"')
            if point != ".":
                text = text.replace(".", "").replace(point, ".")
            else:
                text = text.replace(",", "")
            return float(text)
        for got, want in zip(data, stored):
            self.assertEqual(got[0].strip('"'), want[0])
            for column in range(1, 10):
                if want[column] == "":
                    self.assertEqual(got[column].strip('"'), "", got)
                else:
                    self.assertAlmostEqual(number(got[column]), float(want[column]), delta=6e-5, msg=got)
        # The stored coordinates are the path positions.
        for got, want in zip(data, expected):
            for column, w in zip((2, 3, 4), want[:3]):
                self.assertAlmostEqual(number(got[column]), w, delta=1e-3, msg=got)


if __name__ == "__main__":
    unittest.main()
