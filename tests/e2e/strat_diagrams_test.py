"""End-to-end runs of the stratigraphic programs over the unit grids and of
the aquifer programs on the shared fixture project
(tests/data/projects/fixture_project.kcl), gridded by the closest point.
STRAT_PROFILE rebuilds the unit grids: the outside plot decoder finds, for
every unit, one filled polygon in its Background colour whose vertices
equal the unit's top and base grids sampled here along the traverse (the
grid files read by the outside grid reader). With REMINDERS off and one
unit's base grid removed, the profile, the fence and a section of three
vertices draw every other unit and the second panel starts at the first
one's length; with REMINDERS on, a command file logs the reminder and goes
on without the unit.
The fence and model scenes pass xmllint against the viewer's DTD; the
model warns once for the unit without a density and its "Total Volume = "
is the sum worked out here from the unit grids. STRAT_SURFACE's grid,
read by the grid reader and by gdalinfo -stats from "x y z" lines, equals
the cut worked out here from the model STRAT_MODEL kept and a step surface
on a wider, coarser lattice; a surface above the model gives zeros.
STRAT_PLAN maps the slice grid of its name cell by cell in the units'
colours. The water grids carry the names of their dates, AQ_MODEL's
"Volume = " is python's sum over them, AQ_EXPORT's lines read with
python's csv module under the German locale, AQ_SECTION draws a panel a
segment and AQ_PLAN with MAP_TYPE 3 writes no plot."""
import csv
import math
import os
import re
import subprocess
import unittest

from grid_map_test import write_grid
from grid_utilities_test import read_grid
from plan_maps_test import read_model
from ov_run import FixtureProjectRuns, decimal_point, gdal_grid_statistics

SETTINGS = [
    "DEFINE: GRIDDING METHOD 8", "DEFINE: DECLUSTER DECLUSTER no",
    "DEFINE: PROJECT HARDWIRE_DIMENSIONS yes", "DEFINE: PROJECT CONFIRM_DIMENSIONS no",
    "DEFINE: FENCELOC STYLE 2", "DEFINE: FENCELOC SHOW_MAP no", "DEFINE: PROFILE_MAP INCLUDE no",
    "DEFINE: PLOT_LOGS ADD_2D_LOGS no", "DEFINE: PLOT_LOGS ADD_3D_LOGS no",
    "DEFINE: SURFACE_PROFILE INCLUDE no", "DEFINE: SURFACE_FENCE INCLUDE no",
    "DEFINE: 2D_LEGEND_STRATIGRAPHY ACTIVE no", "DEFINE: PROFILE_BORDER INCLUDE_BORDER no",
    "DEFINE: STRAT_PROFILE FILL_BACKGROUND yes", "DEFINE: STRAT_PROFILE PLOT_PATTERNS no",
    "DEFINE: STRAT_PROFILE PLOT_OUTLINES no", "DEFINE: STRAT_PROFILE SMOOTHING_PASSES 0",
    "DEFINE: STRAT_FENCE SMOOTHING 0", "DEFINE: PEEKABOO_MODE ACTIVE no",
]
TRAVERSE = (100.0, 100.0, 700.0, 120.0)
# Sand's Background 8454143 as a scene writes a colour.
SAND_COLOUR = '<COLOR Red="255" Green="255" Blue="128"/>'
# Name, Background of the fixture's units in G-Value order.
UNITS = [("Topsoil", 4227327), ("Silt -- upper", 12639424), ("Sand", 8454143), ("Bedrock", 8421631)]


def panel_ends(text):
    """The end points in the names of the scene's triangle lists, read with
    the locale's decimal separator."""
    ends = []
    for name in re.findall(r"<TRI_LIST[^>]*>\s*<NAME>([^<]*)</NAME>", text):
        ends.append(tuple(float(v.replace(decimal_point(), ".")) for v in name.split(" ")))
    return ends


def find_file(folder, name):
    for f in os.listdir(folder):
        if f.lower() == name.lower():
            return os.path.join(folder, f)
    return None


def sampled_polygon(top, base, x1, y1, x2, y2, x_offset=0.0):
    """The unit's polygon along the traverse: the nearest nodes at the m >= 2
    equal steps no longer than half the top grid's cell diagonal and at the
    end, the top forward, the base back, closed."""
    ncols, nrows, xmin, ymin, xs, ys, _ = top
    length = math.hypot(x2 - x1, y2 - y1)
    half = 0.5 * math.hypot(xs, ys)
    m = 2
    while length / m > half:
        m += 1
    step = length / m

    def value(grid, x, y):
        c, r, gx, gy, gxs, gys, nodes = grid
        i = min(max(int(round((x - gx) / gxs)), 0), c - 1)
        j = min(max(int(round((y - gy) / gys)), 0), r - 1)
        return nodes[i][j]
    points = [(x1 + (x2 - x1) * k / m, y1 + (y2 - y1) * k / m, k * step) for k in range(m)]
    points.append((x2, y2, length))
    upper = [(x_offset + d, value(top, x, y)) for x, y, d in points]
    lower = [(x_offset + d, value(base, x, y)) for x, y, d in points]
    return upper + lower[::-1] + [upper[0]]


class StratDiagrams(FixtureProjectRuns, unittest.TestCase):
    def setUp(self):
        self.set_up_fixture_runs()

    def run_commands(self, lines, make_project=True):
        return self.run_fixture_commands(SETTINGS + lines, make_project, timeout=150)

    def validate(self, scene):
        dtd = os.path.join(os.path.dirname(os.path.abspath(os.environ["OV2006"])), "Vistrex3D2006.dtd")
        done = subprocess.run(["xmllint", "--noout", "--nonet", "--dtdvalid", dtd, scene],
                              capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(scene, encoding="utf-8") as f:
            return f.read()

    def unit_grids(self, name):
        top = find_file(self.project, name + "_top.grd")
        base = find_file(self.project, name + "_base.grd")
        self.assertIsNotNone(top, os.listdir(self.project))
        self.assertIsNotNone(base, os.listdir(self.project))
        return read_grid(top), read_grid(base)

    def polyfills(self, plot):
        return [r for r in self.decode_plot(plot) if r.get("kind") == "polyfill"]

    def assert_polygon(self, fills, colour, expected):
        mine = [r for r in fills if r["fields"]["fill_colour"] == colour]
        self.assertEqual(len(mine), 1, colour)
        got = mine[0]["blob"]
        self.assertEqual(len(got), len(expected))
        for (gx, gz), (ex, ez) in zip(got, expected):
            self.assertAlmostEqual(gx, ex, places=6)
            self.assertAlmostEqual(gz, ez, places=6)

    def test_profile_fence_and_model_from_rebuilt_unit_grids(self):
        profile = os.path.join(self.runs, "profile.vs6")
        fence = os.path.join(self.runs, "fence.xml")
        model = os.path.join(self.runs, "model.xml")
        log = self.run_commands([
            "SQL:", "UPDATE StratType SET Density = NULL WHERE Name = 'Sand';", "SQL-END",
            "DEFINE: STRATMOD INTERPOLATE_SURFACES yes", "DEFINE: GENERAL REMINDERS no",
            "DEFINE: PROFILE X1 %r" % TRAVERSE[0], "DEFINE: PROFILE Y1 %r" % TRAVERSE[1],
            "DEFINE: PROFILE X2 %r" % TRAVERSE[2], "DEFINE: PROFILE Y2 %r" % TRAVERSE[3],
            "DEFINE: GENERAL 2D_OUTPUT " + profile, "EXECUTE: STRAT_PROFILE",
            "DEFINE: GENERAL 3D_OUTPUT " + fence, "EXECUTE: STRAT_FENCE",
            "DEFINE: STRAT_MODEL SAVE_MODEL no", "DEFINE: GENERAL 3D_OUTPUT " + model, "EXECUTE: STRAT_MODEL"])
        self.assertTrue(os.path.exists(profile), log)
        fills = self.polyfills(profile)
        for name, colour in UNITS:
            top, base = self.unit_grids(name)
            self.assert_polygon(fills, colour, sampled_polygon(top, base, *TRAVERSE))

        text = self.validate(fence)
        self.assertIn('<GROUP Name="Stratigraphy Fence"', text)
        # Every unit's curtain is named by the panel's end points.
        self.assertEqual(panel_ends(text), [TRAVERSE] * len(UNITS))
        # Sand's curtain in its Background 8454143.
        self.assertIn(SAND_COLOUR, text)

        text = self.validate(model)
        self.assertEqual(sum("Missing a density value for Sand" in line for line in log), 1, log)
        volume = 0.0
        for name, _ in UNITS:
            (c, r, _, _, xs, ys, t), (_, _, _, _, _, _, b) = self.unit_grids(name)
            for i in range(c):
                for j in range(r):
                    if t[i][j] > -9.99999e26 and b[i][j] > -9.99999e26:
                        volume += (t[i][j] - b[i][j]) * xs * ys
        found = re.search(r"<INFO>Total Volume = ([^<]*)</INFO>", text)
        self.assertIsNotNone(found, text[:2000])
        self.assertAlmostEqual(float(re.sub(r"[^0-9-]", "", found.group(1))), round(volume), delta=1)

    def test_reminders_off_leave_out_a_unit_without_its_base(self):
        self.run_commands(["DEFINE: STRATMOD INTERPOLATE_SURFACES yes", "EXECUTE: STRAT_MODEL"])
        os.remove(find_file(self.project, "Sand_base.grd"))
        vertices = [(100.0, 100.0), (400.0, 150.0), (700.0, 120.0)]
        self.use_xy_table(vertices)
        profile = os.path.join(self.runs, "profile.vs6")
        section = os.path.join(self.runs, "section.vs6")
        fence = os.path.join(self.runs, "fence.xml")
        reminded = os.path.join(self.runs, "reminded.vs6")
        log = self.run_commands([
            "DEFINE: STRATMOD INTERPOLATE_SURFACES no", "DEFINE: GENERAL REMINDERS no",
            "DEFINE: PROFILE X1 %r" % TRAVERSE[0], "DEFINE: PROFILE Y1 %r" % TRAVERSE[1],
            "DEFINE: PROFILE X2 %r" % TRAVERSE[2], "DEFINE: PROFILE Y2 %r" % TRAVERSE[3],
            "DEFINE: GENERAL 2D_OUTPUT " + profile, "EXECUTE: STRAT_PROFILE",
            "DEFINE: GENERAL 3D_OUTPUT " + fence, "EXECUTE: STRAT_FENCE",
            "DEFINE: FENCELOC STYLE 3",
            "DEFINE: GENERAL 2D_OUTPUT " + section, "EXECUTE: STRAT_SECTION",
            # Unattended the reminder is logged and answered with OK.
            "DEFINE: GENERAL REMINDERS yes", "DEFINE: FENCELOC STYLE 2",
            "DEFINE: GENERAL 2D_OUTPUT " + reminded, "EXECUTE: STRAT_PROFILE"], make_project=False)
        reminders = [line for line in log if "does not exist in this project folder" in line]
        self.assertEqual(len(reminders), 1, log)
        self.assertIn('WARNING: The "%s" grid model does not exist' % os.path.join(self.project, "Sand_Base.grd"),
                      reminders[0])
        self.assertEqual({r["fields"]["fill_colour"] for r in self.polyfills(reminded)},
                         {colour for name, colour in UNITS if name != "Sand"})
        self.assertTrue(os.path.exists(profile), log)
        fills = self.polyfills(profile)
        self.assertEqual(sorted({r["fields"]["fill_colour"] for r in fills}),
                         sorted(colour for name, colour in UNITS if name != "Sand"))
        # The fence hangs a curtain for each of the other three units.
        text = self.validate(fence)
        self.assertEqual(panel_ends(text), [TRAVERSE] * (len(UNITS) - 1))
        self.assertNotIn(SAND_COLOUR, text)
        self.assertTrue(os.path.exists(section), log)
        fills = self.polyfills(section)
        offset = 0.0
        for a, b in zip(vertices, vertices[1:]):
            for name, colour in UNITS:
                if name == "Sand":
                    continue
                top, base = self.unit_grids(name)
                expected = sampled_polygon(top, base, a[0], a[1], b[0], b[1], offset)
                panel = [r for r in fills if r["fields"]["fill_colour"] == colour and
                         abs(r["blob"][0][0] - offset) < 1e-6]
                self.assertEqual(len(panel), 1, (name, offset))
                self.assertEqual(len(panel[0]["blob"]), len(expected), (name, offset))
                for (gx, gz), (ex, ez) in zip(panel[0]["blob"], expected):
                    self.assertAlmostEqual(gx, ex, places=6)
                    self.assertAlmostEqual(gz, ez, places=6)
            offset += math.hypot(b[0] - a[0], b[1] - a[1])
        self.assertNotIn(8454143, {r["fields"]["fill_colour"] for r in fills})

    def test_a_unit_grid_that_does_not_read_fails_the_model_line(self):
        """STRAT_MODEL over unit grids one of which is damaged: the log names
        the file, the command's line counts as failed and the run ends with
        status 1 (the line used to count as done)."""
        self.run_commands(["DEFINE: STRATMOD INTERPOLATE_SURFACES yes", "EXECUTE: STRAT_MODEL"])
        damaged = find_file(self.project, "Sand_top.grd")
        with open(damaged, "w", newline="") as f:
            f.write("DSAA\r\n3 3\r\nnot a number\r\n")
        model = os.path.join(self.runs, "model.xml")
        log = self.run_fixture_commands(SETTINGS + [
            "DEFINE: STRATMOD INTERPOLATE_SURFACES no", "DEFINE: GENERAL 3D_OUTPUT " + model,
            "EXECUTE: STRAT_MODEL"], make_project=False, timeout=150, line_fails=True)
        self.assertTrue(any(line.startswith("ERROR: Grid file \"%s\"" % damaged) for line in log), log)
        self.assertEqual([line for line in log if line.endswith(" failed.")],
                         [line for line in log if line.startswith("<<KCL>>EXECUTE: STRAT_MODEL in line ")
                          and line.endswith(" failed.")])
        self.assertEqual(len([line for line in log if line.endswith(" failed.")]), 1, log)

    def test_a_unit_grid_that_cannot_be_written_fails_the_rebuild(self):
        """STRAT_MODEL rebuilding the unit grids with a flat base under
        Bedrock, where a folder takes the place of Bedrock's base grid: the
        log names the file that could not be written, the command's line
        counts as failed and the run ends with status 1."""
        self.run_commands([])
        bedrock = self.sqlite("SELECT StratTypeId FROM StratType WHERE Name = 'Bedrock';").strip()
        in_the_way = os.path.join(self.project, "Bedrock_Base.grd")
        os.mkdir(in_the_way)
        log = self.run_fixture_commands(SETTINGS + [
            "DEFINE: STRATMOD INTERPOLATE_SURFACES yes", "DEFINE: BASEPLATE ACTIVE yes",
            "DEFINE: BASEPLATE STRAT_UNIT " + bedrock, "DEFINE: BASEPLATE ELEVATION 100",
            "DEFINE: GENERAL 3D_OUTPUT " + os.path.join(self.runs, "model.xml"),
            "EXECUTE: STRAT_MODEL"], make_project=False, timeout=150, line_fails=True)
        self.assertTrue(any(line.startswith("ERROR: ") and in_the_way in line for line in log), log)
        self.assertEqual(len([line for line in log if line.endswith(" failed.")]), 1, log)
        self.assertTrue(any(line.startswith("<<KCL>>EXECUTE: STRAT_MODEL in line ") and line.endswith(" failed.")
                            for line in log), log)
        # The other units' grids were made all the same.
        self.assertIsNotNone(find_file(self.project, "Sand_base.grd"))

    def test_surface_above_a_smaller_model_cuts_to_zeros(self):
        surface = os.path.join(self.runs, "surface.grd")
        # Far wider than the model (the contacts' extents) and finer.
        write_grid(surface, -500.0, -500.0, 20.0, [[5000.0] * 101 for _ in range(101)])
        output = os.path.join(self.runs, "cut.grd")
        plan = os.path.join(self.runs, "strat_map.vs6")
        log = self.run_commands([
            "DEFINE: STRAT_SURFACE SURFACE_GRID " + surface, "DEFINE: STRAT_SURFACE GRID_NAME " + output,
            "DEFINE: GENERAL 2D_OUTPUT " + plan, "EXECUTE: STRAT_SURFACE"])
        self.assertTrue(os.path.exists(output), log)
        self.assertTrue(os.path.exists(plan), log)
        stats = gdal_grid_statistics(read_grid(output), os.path.join(self.runs, "cut.xyz"))
        self.assertEqual((stats["MINIMUM"], stats["MAXIMUM"]), (0.0, 0.0))
        # STRAT_PLAN: without a window nobody picks the slice. The command
        # fails its line, and an older grid of that name is not mapped as if
        # it were the slice.
        slice_grid = os.path.join(self.runs, "slice.grd")
        write_grid(slice_grid, 0.0, 0.0, 100.0, [[1.0, 2.0], [3.0, 4.0]])
        plan = os.path.join(self.runs, "strat_plan.vs6")
        log = self.run_fixture_commands(SETTINGS + [
            "DEFINE: STRAT_PLAN GRID_NAME " + slice_grid, "DEFINE: GENERAL 2D_OUTPUT " + plan,
            "EXECUTE: STRAT_PLAN"], make_project=False, timeout=150, line_fails=True)
        self.assertFalse(os.path.exists(plan), log)
        self.assertTrue(any(line.startswith("ERROR: STRAT_PLAN: the command needs a window to pick its slice of ")
                            for line in log), log)
        self.assertTrue(any(line.startswith("<<KCL>>EXECUTE: STRAT_PLAN in line ") and line.endswith(" failed.")
                            for line in log), log)
        # The temporary model is gone again.
        self.assertFalse([f for f in os.listdir(self.run_.user_folder) if f.upper().startswith("STRA")])

    def test_surface_cut_equals_the_model_where_the_surface_lies(self):
        # STRAT_MODEL keeps the model that STRAT_SURFACE builds again from
        # the same contacts, both over the contacts' extents (the project's
        # Z range lies below the holes); the surface steps from 215 to 235
        # at x = 450 on a lattice wider and coarser than the model's.
        model = os.path.join(self.runs, "strat.mod")
        surface = os.path.join(self.runs, "step.grd")
        write_grid(surface, -500.0, -500.0, 100.0, [[215.0 if -500 + 100 * i < 450 else 235.0] * 21
                                                     for i in range(21)])
        output = os.path.join(self.runs, "cut.grd")
        log = self.run_commands([
            "DEFINE: PROJECT HARDWIRE_DIMENSIONS no", "DEFINE: SOLID_RESOLUTION HORIZONTAL_DENSITY 20",
            "DEFINE: SOLID_RESOLUTION VERTICAL_DENSITY 20",
            "DEFINE: STRATMOD INTERPOLATE_SURFACES yes", "DEFINE: STRAT_MODEL SAVE_MODEL yes",
            "DEFINE: STRAT_MODEL MODEL_NAME " + model, "DEFINE: GENERAL 3D_OUTPUT " + os.path.join(self.runs, "m.xml"),
            "EXECUTE: STRAT_MODEL",
            "DEFINE: STRAT_SURFACE SURFACE_GRID " + surface, "DEFINE: STRAT_SURFACE GRID_NAME " + output,
            "DEFINE: GENERAL 2D_OUTPUT " + os.path.join(self.runs, "cut.vs6"), "EXECUTE: STRAT_SURFACE"])
        self.assertTrue(os.path.exists(model), log)
        self.assertTrue(os.path.exists(output), log)
        axes, voxels = read_model(model)
        (x0, xs, nx), (y0, ys, ny), (z0, zs, nz) = axes
        ncols, nrows, gx, gy, gxs, gys, nodes = read_grid(output)
        self.assertEqual((ncols, nrows), (nx, ny))
        self.assertAlmostEqual(gx, x0, places=6)
        self.assertAlmostEqual(gy, y0, places=6)
        expected = [[0.0] * ny for _ in range(nx)]
        compared = 0
        for i in range(nx):
            u = (x0 + i * xs + 500.0) / 100.0
            if abs(u - math.floor(u) - 0.5) < 1e-9:
                continue  # as near to two surface columns as to one
            s = 215.0 if -500.0 + 100.0 * round(u) < 450 else 235.0
            for j in range(ny):
                for k in range(nz):
                    z = z0 + k * zs
                    if z - zs / 2 <= s <= z + zs:
                        expected[i][j] = voxels[k][j][i]
                self.assertAlmostEqual(nodes[i][j], expected[i][j], places=4, msg="node %d %d" % (i, j))
                compared += 1
        self.assertGreater(compared, 0)
        values = {v for column in expected for v in column}
        # The cut meets more than one unit.
        self.assertGreater(len(values - {0.0}), 1, sorted(values))
        # GDAL reads the same grid.
        stats = gdal_grid_statistics((ncols, nrows, gx, gy, gxs, gys, nodes), os.path.join(self.runs, "cut.xyz"))
        flat = [v for column in nodes for v in column]
        self.assertAlmostEqual(stats["MINIMUM"], min(flat), places=4)
        self.assertAlmostEqual(stats["MAXIMUM"], max(flat), places=4)
        self.assertAlmostEqual(stats["MEAN"], sum(flat) / len(flat), places=4)

    def test_aquifer_grids_model_export_and_plan(self):
        export = os.path.join(self.runs, "water.txt")
        scene = os.path.join(self.runs, "water.xml")
        fence = os.path.join(self.runs, "water_fence.xml")
        plans = [os.path.join(self.runs, "water_plan_%d.vs6" % t) for t in range(4)]
        profile = os.path.join(self.runs, "water_profile.vs6")
        log = self.run_commands([
            "DEFINE: AQ_DATES EXACT_DATE yes", "DEFINE: AQ_DATES TARGET 2006-05-01",
            "DEFINE: AQ_MODEL COLOR 16711680", "DEFINE: GENERAL 3D_OUTPUT " + scene, "EXECUTE: AQ_MODEL",
            "DEFINE: PROFILE X1 %r" % TRAVERSE[0], "DEFINE: PROFILE Y1 %r" % TRAVERSE[1],
            "DEFINE: PROFILE X2 %r" % TRAVERSE[2], "DEFINE: PROFILE Y2 %r" % TRAVERSE[3],
            "DEFINE: AQ_FENCE COLOR 255", "DEFINE: GENERAL 3D_OUTPUT " + fence, "EXECUTE: AQ_FENCE",
            "DEFINE: GENERAL 2D_OUTPUT " + profile, "EXECUTE: AQ_PROFILE",
            "DEFINE: AQ_EXPORT METHOD 2", "DEFINE: AQ_EXPORT DECIMALS 3", "DEFINE: AQ_EXPORT EDIT_FILE yes",
            "DEFINE: AQ_EXPORT FILE_NAME " + export, "EXECUTE: AQ_EXPORT",
            "DEFINE: AQ_DATES EXACT_DATE no", "DEFINE: AQ_DATES MIN_DATE 2006-04-01",
            "DEFINE: AQ_DATES MAX_DATE 2006-09-01"] +
            sum((["DEFINE: AQ_PLAN MAP_TYPE %d" % t, "DEFINE: GENERAL 2D_OUTPUT " + plans[t], "EXECUTE: AQ_PLAN"]
                 for t in range(4)), []))
        for suffix in ("top", "base", "isopach"):
            self.assertTrue(os.path.exists(os.path.join(self.project, "2006-05-01_%s.grd" % suffix)), log)
            self.assertTrue(
                os.path.exists(os.path.join(self.project, "2006-04-01_to_2006-09-01_%s.grd" % suffix)), log)
        # MAP_TYPE 0, 1 and 2 map the thickness, top and base grids; 3 grids
        # the surfaces and shows nothing.
        self.assertEqual([os.path.exists(p) for p in plans], [True, True, True, False], log)

        text = self.validate(scene)
        self.assertIn('<GROUP Name="2006-05-01 Water"', text)
        for group in ("Top", "Base", "Sides"):
            self.assertIn('<GROUP Name="%s"' % group, text)
        c, r, _, _, xs, ys, top = read_grid(os.path.join(self.project, "2006-05-01_top.grd"))
        base = read_grid(os.path.join(self.project, "2006-05-01_base.grd"))[6]
        volume = sum((top[i][j] - base[i][j]) * xs * ys for i in range(c) for j in range(r)
                     if top[i][j] > -9.99999e26 and base[i][j] > -9.99999e26)
        found = re.search(r"<INFO>Volume = ([^<]*)</INFO>", text)
        self.assertIsNotNone(found)
        self.assertAlmostEqual(float(re.sub(r"[^0-9-]", "", found.group(1))), round(volume), delta=1)

        text = self.validate(fence)
        self.assertIn('<GROUP Name="2006-05-01 Water"', text)
        self.assertEqual(panel_ends(text), [TRAVERSE])
        self.assertTrue(os.path.exists(profile), log)
        self.assertTrue(self.polyfills(profile))

        # The tops of the water in BH-1, BH-2 and BH-3 on 1 May 2006 (BH-7
        # is disabled), in name order; nothing is opened in a command file.
        with open(export, newline="") as f:
            rows = list(csv.reader(f, delimiter="\t"))
        self.assertEqual(rows, [["100.000", "100.000", "238.000"], ["400.000", "150.000", "235.000"],
                                ["700.000", "120.000", "232.000"]])

        # AQ_SECTION along three vertices: one water panel each, side by
        # side.
        vertices = [(100.0, 100.0), (400.0, 150.0), (700.0, 120.0)]
        self.use_xy_table(vertices)
        section = os.path.join(self.runs, "water_section.vs6")
        log = self.run_commands([
            "DEFINE: AQ_DATES EXACT_DATE yes", "DEFINE: AQ_DATES TARGET 2006-05-01", "DEFINE: FENCELOC STYLE 3",
            "DEFINE: FENCELOC SNAP no", "DEFINE: GENERAL 2D_OUTPUT " + section, "EXECUTE: AQ_SECTION"],
            make_project=False)
        self.assertTrue(os.path.exists(section), log)
        spans = sorted((round(min(p[0] for p in r["blob"]), 6), round(max(p[0] for p in r["blob"]), 6))
                       for r in self.polyfills(section))
        first = math.hypot(300.0, 50.0)
        self.assertEqual(spans, [(0.0, round(first, 6)), (round(first, 6), round(first + math.hypot(300.0, 30.0), 6))])


if __name__ == "__main__":
    unittest.main()
