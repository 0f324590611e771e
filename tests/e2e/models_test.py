"""End-to-end run of the solid model and data model programs: one command
file, models.kcl, run with /HIDE on the shared fixture project
(tests/data/projects/fixture_project.kcl). SOLID_MODEL builds a model from
a points file written here and shows it as an isosurface; SOLID_PROFILE
and SOLID_FENCE cut that model; IDATA_FENCE builds the Copper model and
IDATA_PROFILE and IDATA_SURFACE reuse it; PDATA_MODEL builds the Gamma
model and PDATA_SECTION cuts it along a section stored by SQL.

Every scene passes xmllint against the viewer's DTD, the fences' groups
carry the names the programs give them, and every plot decodes through the
outside plot decoder. The I-Data surface grid, turned into "x y z" lines
here and read by gdalinfo -stats, equals the cut recomputed here from the
model file and the surface grid: the voxel of the highest layer at least
one layer spacing below the nearest surface node, 0 where there is none."""
import os
import subprocess
import unittest
import xml.etree.ElementTree as ET

from grid_map_test import write_grid
from grid_utilities_test import read_grid
from lith_programs_test import read_solid_model
from ov_run import FixtureProjectRuns, gdal_grid_statistics


def nearest_index(value, low, spacing, count):
    """The nearest node (halves to even), clamped to the lattice."""
    r = round((value - low) / spacing)
    return min(max(int(r), 0), count - 1)


class ModelPrograms(FixtureProjectRuns, unittest.TestCase):
    def setUp(self):
        self.set_up_fixture_runs()

    def path(self, name):
        return os.path.join(self.runs, name)

    def validate(self, scene):
        dtd = os.path.join(os.path.dirname(os.path.abspath(os.environ["OV2006"])), "Vistrex3D2006.dtd")
        done = subprocess.run(["xmllint", "--noout", "--nonet", "--dtdvalid", dtd, scene],
                              capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)

    def group_names(self, scene):
        return [g.get("Name") for g in ET.parse(scene).getroot().iter("GROUP")]

    def test_models_kcl(self):
        # Points on a tilted plane of values over a box inside the project.
        points = self.path("points.txt")
        with open(points, "w", newline="") as f:
            for i in range(5):
                for j in range(5):
                    for k in range(3):
                        x, y, z = 100 + 200 * i, 100 + 200 * j, 180 + 40 * k
                        f.write("%g\t%g\t%g\t%g\r\n" % (x, y, z, 0.01 * x + 0.02 * y + 0.1 * z))
        # The surface: a plane rising to the east over the whole project.
        surface = self.path("surface.grd")
        write_grid(surface, 0.0, 0.0, 50.0, [[170.0 + 2.0 * i + j for j in range(21)] for i in range(21)])
        solid, solid_scene = self.path("solid.mod"), self.path("solid.xml")
        idata, pdata = self.path("copper.mod"), self.path("gamma.mod")
        cut = self.path("copper_surface.grd")
        out = {name: self.path(name) for name in (
            "solid_profile.vs6", "solid_fence.xml", "idata_fence.xml", "idata_profile.vs6",
            "idata_surface.vs6", "pdata_model.xml", "pdata_section.vs6")}
        lines = [
            "DEFINE: PROJECT HARDWIRE_DIMENSIONS no", "DEFINE: PROJECT CONFIRM_DIMENSIONS no",
            "DEFINE: SOLID_RESOLUTION HORIZONTAL_DENSITY 8", "DEFINE: SOLID_RESOLUTION VERTICAL_DENSITY 6",
            "DEFINE: MOD ALGORITHM 6",
            "DEFINE: FENCELOC STYLE 2", "DEFINE: FENCELOC SHOW_MAP no",
            "DEFINE: PROFILE X1 150", "DEFINE: PROFILE Y1 120", "DEFINE: PROFILE X2 850", "DEFINE: PROFILE Y2 700",
            "DEFINE: PROFILE_MAP INCLUDE no", "DEFINE: PLOT_LOGS ADD_2D_LOGS no", "DEFINE: PLOT_LOGS ADD_3D_LOGS no",
            "DEFINE: CONTOURS CONFIRM no", "DEFINE: COLORFILL CONFIRM_INTERVAL no",
            # SOLID_MODEL from the points file, as an isosurface.
            "DEFINE: GENERAL 3D_OUTPUT " + solid_scene,
            "DEFINE: GENERIC_SOLID NEW_MODEL yes", "DEFINE: GENERIC_SOLID NEW_MODEL_NAME " + solid,
            "DEFINE: GENERIC_SOLID DATASHEET_SOURCE no", "DEFINE: GENERIC_SOLID ASCII_FILE " + points,
            "DEFINE: GENERIC_SOLID ASCII_DELIMITER 1", "DEFINE: GENERIC_SOLID DECIMATION_INTERVAL 1",
            "DEFINE: GENERIC_BLOCK_DIAGRAM INCLUDE_BLOCK_DIAGRAM yes", "DEFINE: GENERIC_BLOCK_DIAGRAM ISOSURFACE yes",
            "DEFINE: LEGEND_3D INCLUDE_GENERIC_LEGEND yes", "DEFINE: LEGEND_3D 3D_LEGEND_TYPE 0",
            "EXECUTE: SOLID_MODEL",
            "DEFINE: GENERAL 2D_OUTPUT " + out["solid_profile.vs6"], "DEFINE: S_PROFILE MODEL_NAME " + solid,
            "EXECUTE: SOLID_PROFILE",
            "DEFINE: GENERAL 3D_OUTPUT " + out["solid_fence.xml"], "DEFINE: SOLID_FENCE MODEL_NAME " + solid,
            "EXECUTE: SOLID_FENCE",
            # The Copper model, built by the fence and reused.
            "DEFINE: IDATA_SOLID TRACK 1", "DEFINE: IDATA_SOLID NEW_MODEL yes",
            "DEFINE: IDATA_SOLID NEW_MODEL_NAME " + idata, "DEFINE: IDATA_SOLID OLD_MODEL_NAME " + idata,
            "DEFINE: SAMPLING_METHOD RESAMPLE yes", "DEFINE: SAMPLING_METHOD RESAMPLE_INTERVAL 5",
            "DEFINE: GENERAL 3D_OUTPUT " + out["idata_fence.xml"], "EXECUTE: IDATA_FENCE",
            "DEFINE: IDATA_SOLID NEW_MODEL no",
            "DEFINE: GENERAL 2D_OUTPUT " + out["idata_profile.vs6"], "EXECUTE: IDATA_PROFILE",
            "DEFINE: IDATA_SURFACE SURFACE_GRID " + surface, "DEFINE: IDATA_SURFACE GRID_NAME " + cut,
            "DEFINE: GRIDMAP 2D 1", "DEFINE: GENERAL 2D_OUTPUT " + out["idata_surface.vs6"],
            "EXECUTE: IDATA_SURFACE",
            # The Gamma model, built by the model and cut along a section.
            "DEFINE: PDATA_SOLID TRACK 1", "DEFINE: PDATA_SOLID NEW_MODEL yes",
            "DEFINE: PDATA_SOLID NEW_MODEL_NAME " + pdata, "DEFINE: PDATA_SOLID OLD_MODEL_NAME " + pdata,
            "DEFINE: PDATA_MODEL INCLUDE_DIAGRAM yes", "DEFINE: PDATA_MODEL ISOSURFACE no",
            "DEFINE: PDATA_MODEL VOXEL_STYLE 1",
            "DEFINE: GENERAL 3D_OUTPUT " + out["pdata_model.xml"], "EXECUTE: PDATA_MODEL",
            "DEFINE: PDATA_SOLID NEW_MODEL no",
            "SQL:", "DELETE FROM Section;",
            "INSERT INTO Section (X, Y) VALUES (100, 100), (400, 150), (700, 120);", "SQL-END",
            "DEFINE: GENERAL 2D_OUTPUT " + out["pdata_section.vs6"], "EXECUTE: PDATA_SECTION",
        ]
        log = self.run_fixture_commands(lines, timeout=240, name="models.kcl")
        self.assertEqual([l for l in log if "ERROR" in l or "Error" in l], [], "\n".join(log))
        for f in [solid, idata, pdata, cut, solid_scene] + list(out.values()):
            self.assertTrue(os.path.exists(f), "%s missing\n%s" % (f, "\n".join(log)))

        # The scenes.
        for scene in (solid_scene, out["solid_fence.xml"], out["idata_fence.xml"], out["pdata_model.xml"]):
            self.validate(scene)
        with open(solid_scene, encoding="utf-8") as f:
            text = f.read()
        self.assertIn("Solid Model", text)
        self.assertIn('<ISOSURFACE Enabled="y"', text)
        self.assertIn(solid + " Fence", self.group_names(out["solid_fence.xml"]))
        self.assertIn("Copper Fence", self.group_names(out["idata_fence.xml"]))
        with open(out["pdata_model.xml"], encoding="utf-8") as f:
            self.assertIn("Gamma Model", f.read())

        # The plots decode.
        for plot in ("solid_profile.vs6", "idata_profile.vs6", "idata_surface.vs6", "pdata_section.vs6"):
            records = self.decode_plot(out[plot])
            self.assertTrue(records, plot)

        # The surface cut, recomputed from the model and the surface grid.
        axes, node = read_solid_model(idata)
        (x0, _, dx, nx), (y0, _, dy, ny), (z0, _, dz, nz) = axes
        scols, srows, sxmin, symin, sxs, sys_, snodes = read_grid(surface)
        expected = {}
        for j in range(ny):
            for i in range(nx):
                x, y = x0 + i * dx, y0 + j * dy
                s = snodes[nearest_index(x, sxmin, sxs, scols)][nearest_index(y, symin, sys_, srows)]
                v = 0.0
                for k in range(nz):
                    if s >= z0 + k * dz + dz:
                        v = node(i, j, k)
                expected[(i, j)] = v
        ncols, nrows, xmin, ymin, xs, ys, nodes = read_grid(cut)
        self.assertEqual((ncols, nrows), (nx, ny))
        self.assertAlmostEqual(xmin, x0, places=6)
        self.assertAlmostEqual(ymin, y0, places=6)
        for (i, j), v in expected.items():
            self.assertAlmostEqual(nodes[i][j], v, delta=1e-4 * max(1.0, abs(v)), msg="node %d %d" % (i, j))
        self.assertTrue(any(v != 0.0 for v in expected.values()), "the surface cuts the model somewhere")
        stats = gdal_grid_statistics((ncols, nrows, xmin, ymin, xs, ys, nodes), self.path("cut.xyz"))
        values = list(expected.values())
        self.assertAlmostEqual(stats["MINIMUM"], min(values), places=3)
        self.assertAlmostEqual(stats["MAXIMUM"], max(values), places=3)
        self.assertAlmostEqual(stats["MEAN"], sum(values) / len(values), places=3)

if __name__ == "__main__":
    unittest.main()
