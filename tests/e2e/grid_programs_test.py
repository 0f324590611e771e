"""End-to-end runs of GRID_PROFILE and GRID_FENCE on the shared fixture
project (tests/data/projects/fixture_project.kcl) over a 5 x 5 grid
written here. GRID_PROFILE takes a traverse partly off the grid as the one
fence panel (FENCELOC STYLE 2): the outside plot decoder reads a polyline
equal to the profile worked out here (the traverse clipped to the grid,
its equal steps, the nearest nodes, the smoothing passes) and the border
over the clipped part; the location map is a plot file of its own; sqlite3
shows the one Fence row. GRID_FENCE loads three panels from a point-pair
table with a title line (FENCELOC STYLE 3), the second off the grid:
sqlite3 shows the rows in file order, xmllint validates the scene against
the installed DTD, the scene holds the first panel's cylinders only, the
command's line fails, and configparser reads FENCELOC SNAP back from the
settings file. GRID_FENCE with the map style (FENCELOC STYLE 1) in a batch
run shows no map: the run ends, the log says the stored lines were used and
sqlite3 reads the Fence row the command file stored unchanged. A missing
grid (GRID_PROFILE) and a damaged model (SOLID_PROFILE) fail their lines
with the file named, and the run ends with status 1."""
import configparser
import math
import os
import subprocess
import unittest
import xml.etree.ElementTree as ET

from grid_map_test import write_grid
from ov_run import FixtureProjectRuns, fixture_project_lines


SPACING = 10.0
NODES = [[100 + 7 * i + 3 * j * j for j in range(5)] for i in range(5)]  # x and y 0 .. 40
PASSES = 2


def nearest(v):
    """The nearest node index, halves to the even neighbour, clamped."""
    return min(max(int(round(v / SPACING)), 0), 4)


def expected_profile(x1, y1, x2, y2):
    """The profile along the traverse already clipped to the grid: the
    fewest m >= 2 equal steps no longer than half a cell diagonal, the
    nearest node at each of the m + 1 points, then the smoothing passes
    (each interior value the mean of itself and its two neighbours)."""
    length = math.hypot(x2 - x1, y2 - y1)
    half = 0.5 * math.hypot(SPACING, SPACING)
    m = 2
    while length / m > half:
        m += 1
    xs = [length * k / m for k in range(m + 1)]
    zs = [NODES[nearest(x1 + (x2 - x1) * k / m)][nearest(y1 + (y2 - y1) * k / m)] for k in range(m + 1)]
    for _ in range(PASSES):
        zs = [zs[0]] + [(zs[k - 1] + zs[k] + zs[k + 1]) / 3 for k in range(1, m)] + [zs[m]]
    return list(zip(xs, zs))


def clipped(x1, y1, x2, y2, low, high):
    """The traverse clipped to the square low .. high (Liang-Barsky)."""
    t0, t1 = 0.0, 1.0
    dx, dy = x2 - x1, y2 - y1
    for p, q in ((-dx, x1 - low), (dx, high - x1), (-dy, y1 - low), (dy, high - y1)):
        if p == 0:
            continue
        t = q / p
        if p < 0:
            t0 = max(t0, t)
        else:
            t1 = min(t1, t)
    return x1 + t0 * dx, y1 + t0 * dy, x1 + t1 * dx, y1 + t1 * dy


class GridPrograms(FixtureProjectRuns, unittest.TestCase):
    def setUp(self):
        self.set_up_fixture_runs()
        self.grid = os.path.join(self.runs, "surface.grd")
        write_grid(self.grid, 0.0, 0.0, SPACING, NODES)

    def run_commands(self, lines, make_project=True, line_fails=False):
        return self.run_fixture_commands(lines, make_project, line_fails=line_fails)

    def decode(self, plot):
        return self.decode_plot(plot)

    def fence_rows(self):
        done = subprocess.run(["sqlite3", os.path.join(self.project, "fixture.sqlite"),
                               "SELECT X1, Y1, X2, Y2 FROM Fence ORDER BY FenceId;"],
                              capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        return [tuple(float(v) for v in line.split("|")) for line in done.stdout.split()]

    def test_grid_profile_draws_the_clipped_traverse_as_one_line(self):
        plot = os.path.join(self.runs, "profile.vs6")
        traverse = (-15.0, 4.0, 55.0, 32.0)
        log = self.run_commands([
            "DEFINE: GENERAL 2D_OUTPUT " + plot,
            "DEFINE: FENCELOC STYLE 2", "DEFINE: FENCELOC SHOW_MAP no",
            "DEFINE: PROFILE X1 %g" % traverse[0], "DEFINE: PROFILE Y1 %g" % traverse[1],
            "DEFINE: PROFILE X2 %g" % traverse[2], "DEFINE: PROFILE Y2 %g" % traverse[3],
            "DEFINE: GRID_PROFILE GRID_NAME " + self.grid,
            "DEFINE: GRID_PROFILE SMOOTHING_PASSES %d" % PASSES,
            "DEFINE: GRID_PROFILE LINE_TYPE Solid/2/Blue",
            "DEFINE: PROFILE_BORDER INCLUDE_BORDER yes", "DEFINE: PROFILE_BORDER HORIZONTAL_AXIS yes",
            "DEFINE: PROFILE_OPTIONS VERTICAL_EXAGGERATION 5", "DEFINE: PROFILE_OPTIONS PLOT_TITLE yes",
            "DEFINE: PROFILE_MAP INCLUDE yes", "DEFINE: PROFILE_MAP INCLUDE_BOREHOLES no",
            "EXECUTE: GRID_PROFILE"])
        self.assertTrue(os.path.exists(plot), log)
        # The traverse is the one fence panel, as read.
        self.assertEqual(self.fence_rows(), [traverse])

        records = self.decode(plot)
        x1, y1, x2, y2 = clipped(*traverse, 0.0, 40.0)
        lines = [r for r in records if r.get("kind") == "polyline"]
        self.assertEqual(len(lines), 1)
        points = lines[0]["blob"]
        expected = expected_profile(x1, y1, x2, y2)
        self.assertEqual(len(points), len(expected))
        for (x, z), (ex, ez) in zip(points, expected):
            self.assertAlmostEqual(x, ex, places=6)
            self.assertAlmostEqual(z, ez, places=6)
        # No annotation or title; the border's axes run over the clipped
        # part only, labelled with its coordinates.
        self.assertFalse([r for r in records if r.get("kind") == "text"])
        bars = [r["fields"] for r in records if r.get("kind") == "scalebar"]
        horizontal = [b for b in bars if b["start_y"] == b["end_y"]]
        self.assertEqual(len(horizontal), 2)
        length = math.hypot(x2 - x1, y2 - y1)
        for bar, (v1, v2) in zip(horizontal, ((x1, x2), (y1, y2))):
            self.assertAlmostEqual(bar["start_x"], 0.0, places=6)
            self.assertAlmostEqual(bar["end_x"], length, places=6)
            self.assertAlmostEqual(bar["start_value"], v1, places=6)
            self.assertAlmostEqual(bar["end_value"], v2, places=6)

        # The location map goes beside the profile, not over it.
        index_map = os.path.join(self.runs, "profile_IndexMap.vs6")
        self.assertTrue(os.path.exists(index_map), log)
        traverse_lines = [r["fields"] for r in self.decode(index_map)
                          if r.get("kind") == "line" and r["fields"].get("line_type.colour") == 255]
        self.assertEqual(len(traverse_lines), 1)
        for key, value in zip(("x1", "y1", "x2", "y2"), (x1, y1, x2, y2)):
            self.assertAlmostEqual(traverse_lines[0][key], value, places=6)

    def test_grid_fence_stops_at_the_panel_off_the_grid(self):
        scene = os.path.join(self.runs, "fence.xml")
        pairs = os.path.join(self.runs, "x1y1x2y2.tab")
        panels = [(0.0, 4.0, 40.0, 4.0), (500.0, 500.0, 600.0, 500.0), (0.0, 36.0, 40.0, 36.0)]
        with open(pairs, "w", newline="") as f:
            f.write("X1\tY1\tX2\tY2\r\n" + "".join("%g\t%g\t%g\t%g\r\n" % p for p in panels))
        # The point tables are chosen on the Tables tab, not by command
        # files: the settings file of a first run is given this one.
        self.run_commands([])
        self.replace_settings_line("XY_PAIR_TABLE", pairs)
        commands = [
            "DEFINE: GENERAL 3D_OUTPUT " + scene,
            "DEFINE: GENERAL 2D_OUTPUT " + os.path.join(self.runs, "fence.vs6"),
            "DEFINE: FENCELOC STYLE 3", "DEFINE: FENCELOC SHOW_MAP no", "DEFINE: FENCELOC SNAP yes",
            "DEFINE: SURFACE_FENCE GRID_NAME " + self.grid, "DEFINE: SURFACE_FENCE SMOOTHING 0",
            "DEFINE: SURFACE_FENCE PLOT_SIDES yes", "DEFINE: SURFACE_FENCE PLOT_BASE no",
            "DEFINE: PROFILE_MAP INCLUDE yes",
            "EXECUTE: GRID_FENCE"]
        log = self.run_commands(commands, make_project=False, line_fails=True)
        # The fence that stopped early fails its line (PROJECT: and the two
        # display lines come first), and the run ends with status 1.
        self.assertEqual([line for line in log if line.endswith(" failed.")],
                         ["<<KCL>>EXECUTE: GRID_FENCE in line %d failed." % (4 + commands.index("EXECUTE: GRID_FENCE"))])
        self.assertEqual(self.fence_rows(), panels)
        self.assertTrue(os.path.exists(scene), log)
        dtd = os.path.join(os.path.dirname(os.path.abspath(os.environ["OV2006"])), "Vistrex3D2006.dtd")
        done = subprocess.run(["xmllint", "--noout", "--nonet", "--dtdvalid", dtd, scene],
                              capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)

        group = [g for g in ET.parse(scene).getroot().iter("GROUP") if g.get("Name") == "Surface Profiles"]
        self.assertEqual(len(group), 1)
        names = [c.findtext("NAME") for c in group[0].findall("CYLINDERS")]
        self.assertEqual(names, ["Surface Profile", "Side 1", "Side 2"])
        # Along the first panel only (y = 4, nearest row 0).
        ys = {round(float(v.findtext("Y")), 6) for v in group[0].iter("VERTEX_3D")}
        self.assertEqual(ys, {4.0})
        ends = [float(v.findtext("Z")) for v in group[0].find("CYLINDERS").iter("VERTEX_3D")]
        self.assertEqual((ends[0], ends[-1]), (NODES[0][0], NODES[4][0]))
        # The fence ended early: no location map.
        self.assertFalse(os.path.exists(os.path.join(self.runs, "fence_IndexMap.vs6")))

        settings = configparser.ConfigParser(strict=False, interpolation=None)
        settings.optionxform = str
        settings.read(os.path.join(self.run_.user_folder, "MenuSettings.ini"), encoding="utf-8")
        self.assertEqual(settings["FENCELOC"]["SNAP"], "1")

    def test_grid_fence_on_the_map_style_uses_the_stored_lines_unattended(self):
        log = self.run_commands([
            "DEFINE: GENERAL 3D_OUTPUT " + os.path.join(self.runs, "fence.xml"),
            "DEFINE: FENCELOC STYLE 1", "DEFINE: FENCELOC SHOW_MAP no", "DEFINE: FENCELOC SNAP yes",
            "DEFINE: SURFACE_FENCE GRID_NAME " + self.grid, "DEFINE: PROFILE_MAP INCLUDE no",
            "SQL:", "DELETE FROM Fence;", "INSERT INTO Fence (X1, Y1, X2, Y2) VALUES (0, 5, 40, 5);", "SQL-END",
            "EXECUTE: GRID_FENCE"])
        self.assertTrue(any("the stored lines are used" in line for line in log), log)
        self.assertEqual(self.fence_rows(), [(0.0, 5.0, 40.0, 5.0)])
        settings = configparser.ConfigParser(strict=False, interpolation=None)
        settings.optionxform = str
        settings.read(os.path.join(self.run_.user_folder, "MenuSettings.ini"), encoding="utf-8")
        self.assertEqual(settings["FENCELOC"]["SNAP"], "1")
        # The swath keeps its default: no map was confirmed.
        self.assertEqual(float(settings["LOG_PROFILE"]["CLIP_DISTANCE"]), 10.0)

    def test_a_grid_or_model_that_is_not_there_fails_its_line(self):
        """GRID_PROFILE over a grid that is not there and SOLID_PROFILE over
        a damaged model file each fail their own line of the command file,
        with the message naming the file; the later lines still run, and
        the /HIDE run ends by itself with status 1."""
        missing = os.path.join(self.runs, "none.grd")
        damaged = os.path.join(self.runs, "damaged.mod")
        with open(damaged, "w", newline="") as f:
            f.write("\r\n".join(["0", "10", "10", "2", "0", "10", "10", "2", "0", "10", "10", "2", "1", "x"]))
        plot = os.path.join(self.runs, "later.vs6")
        commands = [
            "DEFINE: FENCELOC STYLE 2", "DEFINE: FENCELOC SHOW_MAP no", "DEFINE: PROFILE_MAP INCLUDE no",
            "DEFINE: PROFILE X1 5", "DEFINE: PROFILE Y1 5", "DEFINE: PROFILE X2 35", "DEFINE: PROFILE Y2 30",
            "DEFINE: GRID_PROFILE GRID_NAME " + missing, "EXECUTE: GRID_PROFILE",
            "DEFINE: S_PROFILE MODEL_NAME " + damaged, "EXECUTE: SOLID_PROFILE",
            "DEFINE: GENERAL 2D_OUTPUT " + plot, "DEFINE: GRID_PROFILE GRID_NAME " + self.grid,
            "EXECUTE: GRID_PROFILE"]
        log = self.run_commands(commands, line_fails=True)
        # The fixture's lines and the two display lines come first.
        first = len(fixture_project_lines()) + 3
        self.assertIn("ERROR: Error: Grid (%s) file does not exist." % missing, log)
        self.assertTrue(any(line.startswith("ERROR: ") and damaged in line and "GRID_PROFILE" not in line
                            for line in log), log)
        failed = [line for line in log if line.endswith(" failed.")]
        self.assertEqual(failed, ["<<KCL>>EXECUTE: GRID_PROFILE in line %d failed." % (first + commands.index(
            "EXECUTE: GRID_PROFILE")), "<<KCL>>EXECUTE: SOLID_PROFILE in line %d failed." % (
            first + commands.index("EXECUTE: SOLID_PROFILE"))])
        self.assertTrue(os.path.exists(plot), log)


if __name__ == "__main__":
    unittest.main()
