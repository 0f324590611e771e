"""OV2006 running the solid utilities of the utilities mode from one
command file on models written here: every output model is read back by
the outside model reader of solid_models_test and compared voxel for
voxel with numpy doing the same operation (constant and model math,
density, Boolean and range filters, one- and two-grid filters, distance
and polygon filters (the polygon by shapely), rounding, smoothing,
resampling onto the project dimensions); the ore and waste filters and
the thickness grids on two columns worked by hand. Models and grids that
do not match give their message and no output and fail their line; the Boolean result's
block diagram shows the voxels of 1, another result its value range."""
import math
import os
import subprocess
import unittest
import xml.etree.ElementTree as ET

import numpy as np
from shapely.geometry import Point

from grid_map_test import write_grid
from grid_runners_test import failed_outputs, sample_polygon
from grid_utilities_test import read_grid
from ov_run import ProgramRun
from solid_models_test import read_mod, single
from solidtools_test import write_model

HERE = os.path.dirname(os.path.abspath(__file__))
DTD = os.path.join(os.path.dirname(os.path.dirname(HERE)), "app", "vistrex3d2006", "Vistrex3D2006.dtd")
NULL = -1e27
# 10 x 9 x 4 voxels over the sample polygon's extent.
NX, NY, NZ = 10, 9, 4
ORIGIN, SPACING = (250.0, 250.0, 100.0), (500.0, 500.0, 2.0)
# Two columns of a Boolean ore model, bottom up, z spacing 1.
COLUMN_A = [0, 1, 1, 0, 1, 1, 1, 0, 0, 0]
COLUMN_B = [1, 1, 1, 1, 1, 1, 0, 0, 0, 0]


def model_a():
    v = np.empty((NX, NY, NZ))
    for (i, j, k), _ in np.ndenumerate(v):
        v[i, j, k] = single(2.0 * i - 1.5 * j + 3.25 * k + 0.3 * ((5 * i + 2 * j + k) % 4))
    v[3, 4, 1] = NULL
    return v


def model_b():
    v = np.empty((NX, NY, NZ))
    for (i, j, k), _ in np.ndenumerate(v):
        v[i, j, k] = single(1.0 + (i + j * k) % 5 - 0.25 * k)
    v[0, 0, 0] = 0.0
    v[6, 2, 3] = NULL
    return v


def singles(values):
    return np.vectorize(single)(values)


class SolidRunners(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.run_ = ProgramRun(os.environ["OV2006"])
        # Runs even when the set-up fails, so nothing is left behind.
        cls.addClassCleanup(cls.run_.cleanup)
        cls.folder = os.path.join(cls.run_.home, "Solids")
        os.makedirs(cls.folder)
        p = cls.path
        cls.a, cls.b = model_a(), model_b()
        for name, m in (("a.mod", cls.a), ("b.mod", cls.b)):
            write_model(p(name), ORIGIN, SPACING, (NX, NY, NZ), {k: float(v) for k, v in np.ndenumerate(m)})
        write_model(p("small.mod"), ORIGIN, SPACING, (2, 2, 2), {(i, j, k): 1.0 for i in range(2) for j in range(2)
                                                                 for k in range(2)})
        cls.surface = np.array([[101.0 + 0.5 * ((i + j) % 5) for j in range(NY)] for i in range(NX)])
        cls.lower = cls.surface - 2.5
        write_grid(p("surface.grd"), ORIGIN[0], ORIGIN[1], SPACING[0], cls.surface.tolist())
        write_grid(p("lower.grd"), ORIGIN[0], ORIGIN[1], SPACING[0], cls.lower.tolist())
        write_grid(p("offset.grd"), 0.0, 0.0, SPACING[0], cls.surface.tolist())
        # The ore columns side by side (x 0 and 1) and their surface grid.
        write_model(p("ore.mod"), (0, 0, 0), (1, 1, 1), (2, 1, 10),
                    {(i, 0, k): float(c[k]) for i, c in enumerate((COLUMN_A, COLUMN_B)) for k in range(10)})
        write_grid(p("ore_surface.grd"), 0, 0, 1, [[8.5], [20.0]])
        cls.points = [(260.0, 700.0), (2600.0, 2300.0), (4700.0, 300.0)]
        with open(p("points.atd"), "w", newline="") as f:
            f.write("X\tY\r\n" + "".join("%d\t%d\r\n" % q for q in cls.points))

        def run(command, section, **keys):
            return ["DEFINE: %s %s %s" % (section, k, v) for k, v in keys.items()] + ["EXECUTE: " + command]

        lines = ["PROJECT: " + cls.folder, "DIMENSIONS: 0 4000 1000 0 3000 1000",
                 "DEFINE: GENERAL 2D_DISPLAY F", "DEFINE: GENERAL 3D_DISPLAY F", "DEFINE: GRIDMAP CREATE_DIAGRAM F",
                 "DEFINE: GENERIC_BLOCK_DIAGRAM INCLUDE_BLOCK_DIAGRAM T",
                 "DEFINE: GENERIC_BLOCK_DIAGRAM ISOSURFACE F", "DEFINE: GENERIC_BLOCK_DIAGRAM VOXEL_STYLE 1",
                 "DEFINE: CAGE PLOT_CAGE F", "DEFINE: GENERAL 3D_OUTPUT " + p("boolean.xml")]
        lines += run("SOLID_BOOLFLT", "SOLID_BOOLEAN_FILTER", INPUT_FILE=p("a.mod"), OUTPUT_FILE=p("bool.mod"),
                     LOWER_THRESHOLD=5, UPPER_THRESHOLD=20.5)
        lines += ["DEFINE: GENERAL 3D_OUTPUT " + p("cmath.xml")]
        lines += run("SOLID_CMATH", "SOLID_CONSTANT_MATH", INPUT_FILE=p("a.mod"), CONSTANT=3.5,
                     OUTPUT_FILE=p("cmath.mod"), OPERATION=2)
        lines += ["DEFINE: GENERIC_BLOCK_DIAGRAM INCLUDE_BLOCK_DIAGRAM F"]
        lines += run("SOLID_SMATH", "SOLID_SOLID_MATH", INPUT_FILE_A=p("a.mod"), INPUT_FILE_B=p("b.mod"),
                     OUTPUT_FILE=p("smath.mod"), OPERATION=4)
        lines += run("SOLID_SMATH", "SOLID_SOLID_MATH", INPUT_FILE_B=p("small.mod"), OUTPUT_FILE=p("nomatch.mod"))
        lines += run("SOLID_DENSITY", "SOLID_DENSITY", INPUT_FILE=p("a.mod"), OUTPUT_FILE=p("density.mod"),
                     DENSITY_FACTOR=2.5)
        lines += ["DATASHEET: " + p("points.atd")]
        lines += run("SOLID_DISTFLT", "SOLID_DISTANCE_FILTER", X_COLUMN=1, Y_COLUMN=2, INPUT_FILE=p("a.mod"),
                     OUTPUT_FILE=p("distance.mod"), CUTOFF=600)
        lines += run("SOLID_GFILT1", "SOLID_G_FILTER_1", INPUT_SOLID=p("a.mod"), INPUT_GRID=p("surface.grd"),
                     OUTPUT_FILE=p("gfilt1.mod"), OPERATION=1, UPPER_MULTIPLIER=2, LOWER_MULTIPLIER=-1,
                     UPPER_VALUE=0, LOWER_VALUE=0)
        lines += run("SOLID_GFILT1", "SOLID_G_FILTER_1", INPUT_GRID=p("offset.grd"), OUTPUT_FILE=p("gfilt1x.mod"))
        lines += run("SOLID_GFILT2", "SOLID_G_FILTER_2", INPUT_SOLID=p("a.mod"), UPPER_INPUT_GRID=p("surface.grd"),
                     LOWER_INPUT_GRID=p("lower.grd"), OUTPUT_FILE=p("gfilt2.mod"), UPPER_MULTIPLIER=3,
                     MIDDLE_MULTIPLIER=5, LOWER_MULTIPLIER=7)
        lines += run("SOLID_POLYFLT", "SOLID_POLYGON_FILTER", ZERO_INTERIOR="F", OUTPUT_FILE=p("polygon.mod"),
                     INPUT_FILE=p("a.mod"))
        lines += run("SOLID_RNGFILT", "SOLID_RANGE_FILTER", INPUT_FILE=p("a.mod"), OUTPUT_FILE=p("range.mod"),
                     LO_PASS_FILTER="T", LO_PASS_THRESHOLD=25, LO_PASS_REPLACEMENT=25, HI_PASS_FILTER="T",
                     HI_PASS_THRESHOLD=-3, HI_PASS_REPLACEMENT=-100)
        lines += run("SOLID_ROUND", "SOLID_ROUNDING_FILTER", INPUT_FILE=p("a.mod"), OUTPUT_FILE=p("round.mod"),
                     INTERVAL=0.5)
        lines += run("SOLID_SMOOTH", "SOLID_SMOOTH", INPUT_MODEL=p("a.mod"), OUTPUT_MODEL=p("smooth.mod"),
                     HORIZONTAL_SIZE=1, VERTICAL_SIZE=1, ITERATIONS=2, REPLACE_NULLS="F")
        lines += run("SOLID_RESAMPLE", "SOLID_RESAMPLE", INPUT_FILE=p("a.mod"), OUTPUT_FILE=p("resample.mod"))
        ore = dict(INPUT_MODEL=p("ore.mod"), USE_SURFACE_GRID="F", SURFACE_GRID=p("ore_surface.grd"))
        lines += run("SOLID_MINORE", "SOLID_MIN_ORE_FILTER", OUTPUT_MODEL=p("minore.mod"), THICKNESS_CUTOFF=2.5,
                     **ore)
        lines += run("SOLID_MINTORE", "SOLID_MIN_TOTAL_ORE", OUTPUT_MODEL=p("mintore.mod"), THICKNESS_CUTOFF=5.5,
                     **ore)
        lines += run("SOLID_MAXWSTE", "SOLID_MAX_WASTE_FILTER", OUTPUT_MODEL=p("maxwaste.mod"),
                     THICKNESS_CUTOFF=1.5, **ore)
        lines += run("SOLID_STRPRAT", "SOLID_STRIPPING_RATIO", INPUT_FILE=p("ore.mod"), OUTPUT_FILE=p("strip.mod"),
                     METHOD=1, MAX_STRIPPING_RATIO=0.7, USE_SURFACE_GRID="F", SURFACE_GRID=p("ore_surface.grd"))
        lines += run("SOLID_OREGRID", "SOLID_ORE_TO_GRID", INPUT_FILE=p("ore.mod"), OUTPUT_FILE=p("ore.grd"))
        lines += run("SOLID_WSTGRID", "SOLID_WASTE_TO_GRID", INPUT_GRID=p("ore_surface.grd"),
                     INPUT_MODEL=p("ore.mod"), OUTPUT_FILE=p("waste.grd"))
        rc, out, cls.log = cls.run_.run_command_file(p("solids.kcl"), "\n".join(lines + ["EXIT:", ""]), timeout=110)
        # The refused lines fail, so the /HIDE run ends with status 1.
        assert rc == 1, out
        cls.lines = lines

    def test_the_refused_lines_fail(self):
        self.assertEqual(failed_outputs(self.lines, self.log), ["nomatch.mod", "gfilt1x.mod"])

    @classmethod
    def path(cls, name):
        return os.path.join(cls.folder, name)

    def output(self, name, counts=(NX, NY, NZ)):
        path = self.path(name)
        self.assertTrue(os.path.exists(path), "%s was not written:\n%s" % (name, self.log[-3000:]))
        header, got_counts, _, voxels = read_mod(path)
        self.assertEqual(got_counts, counts)
        v = np.empty(counts)
        for key, value in voxels.items():
            v[key] = value
        return header, v

    def assert_voxels(self, name, want):
        _, got = self.output(name, want.shape)
        for key, w in np.ndenumerate(want):
            self.assertTrue(math.isclose(got[key], single(w), rel_tol=1e-6, abs_tol=1e-6),
                            "%s voxel %r: %r, numpy %r" % (name, key, got[key], single(w)))

    def defined(self, m):
        return m > -9.99999e26

    def z_of(self, k):
        return ORIGIN[2] + k * SPACING[2]

    def test_constant_model_and_density_math(self):
        a, b = self.a, self.b
        self.assert_voxels("cmath.mod", np.where(self.defined(a), a - 3.5, NULL))
        both = self.defined(a) & self.defined(b) & (b != 0)
        with np.errstate(divide="ignore", invalid="ignore"):
            self.assert_voxels("smath.mod", np.where(both, a / b, NULL))
        self.assertFalse(os.path.exists(self.path("nomatch.mod")))
        self.assertIn("Solid model dimensions must match [a.mod,small.mod].", self.log)
        # Each voxel's mass: value x factor x voxel volume.
        self.assert_voxels("density.mod", np.where(self.defined(a), a * 2.5 * 500 * 500 * 2, NULL))

    def test_boolean_and_range_filters(self):
        a = self.a
        self.assert_voxels("bool.mod", np.where((a >= 5) & (a <= 20.5), 1.0, 0.0))
        r = np.where(a > 25, 25.0, a)
        r = np.where(r < -3, -100.0, r)
        self.assert_voxels("range.mod", np.where(self.defined(a), r, NULL))

    def test_block_diagrams_of_the_boolean_and_the_valued_result(self):
        for scene, name, low, high, filtered in (
                ("boolean.xml", "Boolean Solid", 0.1, 1.0, "y"),
                ("cmath.xml", "Solid and Constant Math Output", None, None, "n")):
            path = self.path(scene)
            self.assertTrue(os.path.exists(path), scene)
            done = subprocess.run(["xmllint", "--noout", "--nonet", "--dtdvalid", DTD, path],
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            self.assertEqual(done.returncode, 0, done.stdout.decode(errors="replace"))
            root = ET.parse(path).getroot()
            models = [m for m in root.iter("MODEL3D") if m.findtext("NAME") == name]
            self.assertEqual(len(models), 1, scene)
            f = models[0].find("FILTER")
            self.assertEqual(f.get("Enabled"), filtered)
            if low is None:
                d = self.defined(self.a)
                low, high = single(float((self.a - 3.5)[d].min())), single(float((self.a - 3.5)[d].max()))
            self.assertAlmostEqual(float(f.findtext("MINIMUM_VALUE")), low, places=4)
            self.assertAlmostEqual(float(f.findtext("MAXIMUM_VALUE")), high, places=4)

    def test_grid_filters(self):
        a = self.a
        z = np.array([[[self.z_of(k) for k in range(NZ)] for _ in range(NY)] for _ in range(NX)])
        s = self.surface[:, :, None]
        self.assert_voxels("gfilt1.mod", np.where(self.defined(a), a * np.where(z >= s, 2.0, -1.0), NULL))
        lower = self.lower[:, :, None]
        f = np.where(z >= s, 3.0, np.where(z >= lower, 5.0, 7.0))
        self.assert_voxels("gfilt2.mod", np.where(self.defined(a), a * f, NULL))
        self.assertFalse(os.path.exists(self.path("gfilt1x.mod")))
        self.assertIn("Solid model and grid must have the same XY dimensions [a.mod,offset.grd].", self.log)

    def test_distance_and_polygon_filters(self):
        a = self.a
        x = ORIGIN[0] + SPACING[0] * np.arange(NX)
        y = ORIGIN[1] + SPACING[1] * np.arange(NY)
        near = np.array([[any(math.hypot(xi - px, yj - py) <= 600 for px, py in self.points) for yj in y]
                         for xi in x])
        self.assertTrue(near.any() and not near.all())
        self.assert_voxels("distance.mod", np.where(near[:, :, None], a, 0.0))
        polygon = sample_polygon(self.run_.home)
        inside = np.array([[polygon.contains(Point(xi, yj)) for yj in y] for xi in x])
        self.assertTrue(inside.any() and not inside.all())
        self.assert_voxels("polygon.mod", np.where(inside[:, :, None], a, 0.0))

    def test_rounding_and_smoothing(self):
        a = self.a
        self.assert_voxels("round.mod", np.where(self.defined(a), 0.5 * np.round(a / 0.5), NULL))
        # Two passes of the mean over the 3 x 3 x 3 window of defined
        # voxels; null voxels stay null.
        v = a.copy()
        for _ in range(2):
            out = np.empty_like(v)
            for (i, j, k), value in np.ndenumerate(v):
                if value <= -9.99999e26:
                    out[i, j, k] = NULL
                    continue
                window = v[max(i - 1, 0):i + 2, max(j - 1, 0):j + 2, max(k - 1, 0):k + 2]
                out[i, j, k] = single(float(window[window > -9.99999e26].mean()))
            v = out
        self.assert_voxels("smooth.mod", v)

    def test_resampling_onto_the_project_dimensions(self):
        path = self.path("resample.mod")
        self.assertTrue(os.path.exists(path), self.log[-3000:])
        header, counts, _, _ = read_mod(path)
        self.assertEqual(header[:3] + header[4:7], [0.0, 4000.0, 1000.0, 0.0, 3000.0, 1000.0])
        zmin, zspacing = header[8], header[10]
        a = self.a
        points = [(ORIGIN[0] + i * SPACING[0], ORIGIN[1] + j * SPACING[1], self.z_of(k), a[i, j, k])
                  for (i, j, k), v in np.ndenumerate(a) if v > -9.99999e26]
        want = np.empty(counts)
        for (i, j, k), _ in np.ndenumerate(want):
            x, y, z = i * 1000.0, j * 1000.0, zmin + k * zspacing
            nearest = {}
            for px, py, pz, g in points:
                s = math.dist((x, y, z), (px, py, pz))
                quadrant = int(np.rint(math.degrees(math.atan2(px - x, py - y)) % 360)) // 90
                if quadrant < 4 and (quadrant not in nearest or s < nearest[quadrant][0]):
                    nearest[quadrant] = (s, g)
            want[i, j, k] = sum(g / s for s, g in nearest.values()) / sum(1 / s for s, _ in nearest.values())
        self.assert_voxels("resample.mod", want)

    def test_ore_and_waste_filters_on_two_columns(self):
        # Column A from the bottom: waste, ore 2, waste 1, ore 3, waste 3;
        # column B: ore 6, waste 4.
        cases = {
            # Ore zones thinner than 2.5 become waste.
            "minore.mod": ([0, 0, 0, 0, 1, 1, 1, 0, 0, 0], COLUMN_B),
            # A column of less than 5.5 ore in all becomes waste.
            "mintore.mod": ([0] * 10, COLUMN_B),
            # Waste zones thinner than 1.5 become ore.
            "maxwaste.mod": ([0, 1, 1, 1, 1, 1, 1, 0, 0, 0], COLUMN_B),
            # Waste 4 to ore 5 is above 0.7; 4 to 6 is not.
            "strip.mod": ([0] * 10, COLUMN_B),
        }
        for name, (a, b) in cases.items():
            want = np.array([[a], [b]], dtype=float)
            self.assert_voxels(name, want)
        # Ore thickness per column, and the waste between the surface
        # (8.5 and 20) and the lowest ore.
        for name, want in (("ore.grd", [[5.0], [6.0]]), ("waste.grd", [[3.0], [4.0]])):
            path = self.path(name)
            self.assertTrue(os.path.exists(path), self.log[-3000:])
            ncols, nrows, xmin, ymin, xs, ys, nodes = read_grid(path)
            self.assertEqual((ncols, nrows, xmin, ymin), (2, 1, 0.0, 0.0))
            self.assertEqual(nodes, want)


if __name__ == "__main__":
    unittest.main()
