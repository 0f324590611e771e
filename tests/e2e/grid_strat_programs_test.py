"""End-to-end runs of the contact and structure maps and of the programs
over unit grids listed in the datasheet, on the shared fixture project
(tests/data/projects/fixture_project.kcl) with two units of this test's
own added: "Sand/Clay" in four holes and "Peat" in two.

3D_CONTACTS (ALL_POINTS on and off), 3D_STRUCTURE (skirt, Boolean
colours) and 2D_STRUCTURE: every scene passes xmllint against the viewer's
DTD; one ELEVGRID per unit with three contacts or more, the message for
Peat; "Sand/Clay" gridded to SandClay_.grd; each grid turned into "x y z"
lines here and read by gdalinfo -stats gives the Z range its COLOR_SCHEME
carries; the structure surface is coloured over the contacts' elevations
worked out here from the database; the 2D map's plot decodes.

A datasheet of unit grids written here, loaded with DATASHEET:, drives
GRIDS_2_FENCE, GRIDS_2_STACK, GRIDS_2_STRAT (EXPLODE, UNIFORM_SPACING)
and GRIDS_2_LOGS: the offset grids equal the listed ones plus 10 and 20;
the third stacked grid lies at 50; cells naming files outside the project
are refused; the sqlite3 program shows GRIDS_2_LOGS' depths as the collar elevation
less the nearest node, worked out here, with the untouched rows and the
Comments kept. A damaged grid in GRIDS_2_STACK's list fails its line (the
log names the file), the good grids are still stacked, the later lines
run, and HALT: ends the program with status 1."""
import json
import os
import re
import subprocess
import unittest

from grid_map_test import write_grid
from grid_utilities_test import read_grid
from ov_run import FixtureProjectTest, decimal_point, fixture_project_lines
from plan_maps_test import contacts, find_file

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DTD = os.path.join(SOURCE, "app", "vistrex3d2006", "Vistrex3D2006.dtd")
DECODER = os.path.join(SOURCE, "tests", "plotfile", "decode_plot.py")

SETTINGS = [
    ("GENERAL", "2D_DISPLAY", "F"), ("GENERAL", "3D_DISPLAY", "F"),
    ("PROJECT", "HARDWIRE_DIMENSIONS", "T"), ("PROJECT", "CONFIRM_DIMENSIONS", "F"),
    ("GRIDDING", "METHOD", "8"), ("DECLUSTER", "DECLUSTER", "F"),
]

# Units of this test: Sand/Clay in BH-1 to BH-4, Peat in BH-1 and BH-3.
EXTRA_UNITS = [
    "SQL:",
    "INSERT INTO StratType (StratTypeId, Name, \"G-Value\", Background, Foreground, Density, ShowInLegend) VALUES"
    " (5, 'Sand/Clay', 5, 255, 0, 2.0, 1), (6, 'Peat', 6, 65280, 0, 1.1, 1);",
    "INSERT INTO Stratigraphy (BhId, StratTypeId, Depth1, Depth2, Comment) VALUES"
    " (1, 5, 10, 12, NULL), (2, 5, 11, 13, NULL), (3, 5, 12, 14, NULL), (4, 5, 13, 15, NULL),"
    " (1, 6, 1, 2, NULL), (3, 6, 1, 2, NULL);",
    "UPDATE Stratigraphy SET Comment = 'logged by hand' WHERE BhId = 2 AND StratTypeId = 3 AND Depth1 = 3;",
    "SQL-END",
]


def xmllint(test, scene):
    done = subprocess.run(["xmllint", "--noout", "--nonet", "--dtdvalid", DTD, scene],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    test.assertEqual(done.returncode, 0, done.stdout.decode(errors="replace"))
    with open(scene, encoding="iso-8859-1") as f:
        return f.read()


def gdal_range(test, grid, work):
    """The grid's z minimum and maximum by gdalinfo -stats over "x y z" lines."""
    ncols, nrows, xmin, ymin, xs, ys, nodes = read_grid(grid)
    xyz = os.path.join(work, os.path.basename(grid) + ".xyz")
    with open(xyz, "w") as f:
        for j in reversed(range(nrows)):
            for i in range(ncols):
                f.write("%r %r %r\n" % (xmin + i * xs, ymin + j * ys, nodes[i][j]))
    done = subprocess.run(["gdalinfo", "-stats", xyz], capture_output=True, text=True, timeout=60)
    for path in [xyz, xyz + ".aux.xml"]:
        if os.path.exists(path):
            os.remove(path)
    test.assertEqual(done.returncode, 0, done.stderr)
    stats = dict(re.findall(r"STATISTICS_(MINIMUM|MAXIMUM)=(\S+)", done.stdout))
    return float(stats["MINIMUM"]), float(stats["MAXIMUM"])


def sqlite3_rows(database, query):
    """The rows of the query as the sqlite3 program gives them (JSON mode)."""
    done = subprocess.run(["sqlite3", "-json", "-readonly", database, query], capture_output=True, text=True,
                          timeout=60)
    if done.returncode != 0:
        raise AssertionError(done.stderr)
    return json.loads(done.stdout) if done.stdout.strip() else []


def surfaces(text):
    """(group name, grid name, minimum, maximum) of every grid surface."""
    pattern = (r'<GROUP Name="([^"]*)" Enabled="y">\s*<(?:ELEVGRID|FLATGRID)[^>]*>.*?<GRID_NAME>([^<]*)</GRID_NAME>'
               r'.*?<MINIMUM_VALUE>([^<]*)</MINIMUM_VALUE>\s*<MAXIMUM_VALUE>([^<]*)</MAXIMUM_VALUE>')
    return [(g, n, float(a), float(b)) for g, n, a, b in re.findall(pattern, text, re.S)]


class GridStratPrograms(FixtureProjectTest):
    def run_fixture(self, lines):
        return self.run_on_fixture("grids.kcl", EXTRA_UNITS + ["DEFINE: %s %s %s" % s for s in SETTINGS] + lines, 150)

    def database(self):
        return find_file(self.project, "fixture.sqlite")

    def test_contact_and_structure_maps(self):
        all_points = os.path.join(self.runs, "contacts_all.xml")
        each = os.path.join(self.runs, "contacts_each.xml")
        structure = os.path.join(self.runs, "structure.xml")
        structure_grid = os.path.join(self.runs, "sand_structure.grd")
        map_grid = os.path.join(self.runs, "topsoil_base.grd")
        plot = os.path.join(self.runs, "structure.vs6")
        log = self.run_fixture([
            "DEFINE: PROJECT HARDWIRE_DIMENSIONS F", "DEFINE: GRIDSIZE DIMENSIONING_METHOD 2",
            "DEFINE: GRIDSIZE NODE_DENSITY 11",
            "DEFINE: 3DCONTACTS ALL_POINTS T", "DEFINE: GENERAL 3D_OUTPUT " + all_points, "EXECUTE: 3D_CONTACTS",
            "DEFINE: 3DCONTACTS ALL_POINTS F", "DEFINE: GENERAL 3D_OUTPUT " + each, "EXECUTE: 3D_CONTACTS",
            "DEFINE: PROJECT HARDWIRE_DIMENSIONS T",
            "DEFINE: 3D_STRUCTURE STRAT_UNIT 3", "DEFINE: 3D_STRUCTURE SUPERFACE T",
            "DEFINE: 3D_STRUCTURE GRID_NAME " + structure_grid,
            "DEFINE: GRIDMAP SKIRT T", "DEFINE: GRIDMAP BOOLEAN_COLORS T",
            "DEFINE: GENERAL 3D_OUTPUT " + structure, "EXECUTE: 3D_STRUCTURE",
            "DEFINE: 2D_STRUCTURE STRAT_UNIT 1", "DEFINE: 2D_STRUCTURE SUPERFACE F",
            "DEFINE: 2D_STRUCTURE GRID_NAME " + map_grid,
            "DEFINE: GENERAL 2D_OUTPUT " + plot, "EXECUTE: 2D_STRUCTURE"])
        self.assertNotIn("setting is undefined", log)
        self.assertIn("Unable to generate surface for Peat.  Only 2 point(s).", log)
        for scene, project_wide in ((all_points, True), (each, False)):
            self.assertTrue(os.path.exists(scene), log)
            text = xmllint(self, scene)
            self.assertEqual(text.count("<ELEVGRID"), 5, scene)
            self.assertEqual(text.count('Fill_Type="ftWire"'), 5, scene)
            shown = surfaces(text)
            self.assertEqual([s[0] for s in shown], ["Topsoil", "Silt -- upper", "Sand", "Bedrock", "Sand/Clay"])
            self.assertEqual(shown[4][1], "fixture/SandClay_.grd")
            # The grids on disk are those of the second run: with ALL_POINTS
            # off, each spans its own unit's holes (Sand/Clay: x 100 to 700).
            if not project_wide:
                for name, grid, low, high in shown:
                    path = os.path.join(self.runs, grid)
                    self.assertTrue(os.path.exists(path), grid)
                    g_low, g_high = gdal_range(self, path, self.runs)
                    self.assertAlmostEqual(low, g_low, places=4, msg=grid)
                    self.assertAlmostEqual(high, g_high, places=4, msg=grid)
                _, _, xmin, _, xs, _, _ = read_grid(os.path.join(self.project, "SandClay_.grd"))
                self.assertEqual((xmin, xs), (100, 60))
        self.assertNotIn('<GROUP Name="Peat"', xmllint(self, each))

        # 3D_STRUCTURE: coloured over Sand's contact elevations, a skirt.
        text = xmllint(self, structure)
        shown = surfaces(text)
        self.assertEqual([s[0] for s in shown], ["Sand Structure"])
        tops = contacts(self.database(), 3, True)
        self.assertEqual(len(tops), 7)
        self.assertAlmostEqual(shown[0][2], min(z for _, _, z in tops), places=4)
        self.assertAlmostEqual(shown[0][3], max(z for _, _, z in tops), places=4)
        self.assertIn('<GROUP Name="Skirt"', text)
        self.assertTrue(os.path.exists(os.path.join(self.project, "BCOLORS.TAB")))
        self.assertTrue(os.path.exists(structure_grid))

        # 2D_STRUCTURE: the grid of Topsoil's bases and its map.
        self.assertTrue(os.path.exists(map_grid), log)
        self.assertTrue(os.path.exists(plot), log)
        done = subprocess.run(["/usr/bin/python3", DECODER, plot], capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIsNone(json.loads(done.stdout)["error"])

    def unit_grids(self):
        """Planes over the project lattice: A from 250 falling 1 in 100
        east, its base 10 below; B below A, 20 thick."""
        planes = {
            "a_top.grd": lambda x, y: 250 - x / 100,
            "a_base.grd": lambda x, y: 240 - x / 100,
            "b_top.grd": lambda x, y: 240 - x / 100,
            "b_base.grd": lambda x, y: 220 - x / 100 - y / 200,
        }
        for name, f in planes.items():
            write_grid(os.path.join(self.project, name), 0, 0, 50,
                       [[f(i * 50, j * 50) for j in range(21)] for i in range(21)])
        return planes

    def write_sheet(self, rows):
        path = os.path.join(self.runs, "units.atd")
        with open(path, "w", newline="") as f:
            f.write("".join("\t".join(row) + "\r\n" for row in rows))
        return path

    def test_datasheet_unit_grids(self):
        planes = self.unit_grids()
        outside = os.path.join(self.runs, "outside.grd")
        write_grid(outside, 0, 0, 50, [[1.0] * 21 for _ in range(21)])
        # Columns: 1 title, 2 top, 3 base, 4 colour, 5 minimum thickness,
        # 6 offset, 7 the stacked grids, 8 the unit names of GRIDS_2_LOGS.
        # The cells are what a person typed: in the locale's form.
        sheet = self.write_sheet([
            ["A", "a_top.grd", "a_base.grd", "255", "0" + decimal_point() + "5", "0", "a_top.grd", "silt -- UPPER"],
            ["B", "b_top.grd", "b_base.grd", "65280", "1", "0", "a_base.grd", "sand"],
            ["Climbs out", "../outside.grd", "a_base.grd", "0", "1", "0", "b_base.grd", ""],
            ["Absolute", outside, "a_base.grd", "0", "1", "0", "", "Granite"],
        ])
        fence = os.path.join(self.runs, "fence.xml")
        stack = os.path.join(self.runs, "stack.xml")
        strat = os.path.join(self.runs, "strat.xml")
        log = self.run_fixture([
            "DATASHEET: " + sheet,
            "DEFINE: GRIDS_TO_STRAT TITLE_COLUMN 1", "DEFINE: GRIDS_TO_STRAT SUPERFACE_COLUMN 2",
            "DEFINE: GRIDS_TO_STRAT SUBFACE_COLUMN 3", "DEFINE: GRIDS_TO_STRAT COLOR_COLUMN 4",
            "DEFINE: GRIDS_TO_STRAT CUTOFF_COLUMN 5", "DEFINE: GRIDS_TO_STRAT OFFSET_COLUMN 6",
            "DEFINE: FENCELOC STYLE 2", "DEFINE: PROFILE X1 0", "DEFINE: PROFILE Y1 500",
            "DEFINE: PROFILE X2 1000", "DEFINE: PROFILE Y2 500", "DEFINE: GRIDS_TO_FENCE SMOOTHING 0",
            "DEFINE: GENERAL 3D_OUTPUT " + fence, "EXECUTE: GRIDS_2_FENCE",
            "DEFINE: GRIDS_TO_STACK GRID_COLUMN 7", "DEFINE: GRIDS_TO_STACK TOP_ELEVATION 100",
            "DEFINE: GRIDS_TO_STACK SPACING 25", "DEFINE: GRIDS_TO_STACK INCLUDE_PERIMETER T",
            "DEFINE: GENERAL 3D_OUTPUT " + stack, "EXECUTE: GRIDS_2_STACK",
            "DEFINE: GRIDS_TO_STRAT EXPLODE T", "DEFINE: GRIDS_TO_STRAT UNIFORM_SPACING T",
            "DEFINE: GRIDS_TO_STRAT SEPARATION_DISTANCE 10",
            "DEFINE: GENERAL 3D_OUTPUT " + strat, "EXECUTE: GRIDS_2_STRAT",
            "DEFINE: GRIDS_2_LOGS UNIT_NAME_COLUMN 8", "DEFINE: GRIDS_2_LOGS SUPERFACE_COLUMN 2",
            "DEFINE: GRIDS_2_LOGS SUBFACE_COLUMN 3", "DEFINE: GRIDS_2_LOGS OVERWRITE F",
            "SQL:", "UPDATE Location SET NeedXYZCalc = 0;", "SQL-END",
            "EXECUTE: GRIDS_2_LOGS"])
        self.assertNotIn("setting is undefined", log)
        for row, cell in ((3, "../outside.grd"), (4, outside)):
            self.assertRegex(log, r'Row %d, column 2[^:\n]*: "%s" names a file outside the project folder'
                             % (row, re.escape(cell)))
        self.assertIn('Error: Unable to locate "Granite" within stratigraphy table.', log)

        # The fence: one panel along y = 500, each unit between its grids.
        text = xmllint(self, fence)
        self.assertIn('<GROUP Name="Stratigraphic Fence"', text)
        self.assertIn('<GROUP Name="A"', text)
        self.assertIn('<GROUP Name="B"', text)
        self.assertNotIn('<GROUP Name="Climbs out"', text)
        # Its name: the ends with two decimals, in the locale's form.
        self.assertRegex(text, r"<NAME>0[.,]0+ 500[.,]0+ 1[.,]?000[.,]0+ 500[.,]0+</NAME>")

        # The stack: 100, 75, 50, each coloured over its own grid's range.
        text = xmllint(self, stack)
        self.assertEqual(re.findall(r"<ELEVATION>([^<]*)</ELEVATION>", text),
                         ["100.000000", "75.000000", "50.000000"])
        for name, grid, low, high in surfaces(text):
            g_low, g_high = gdal_range(self, os.path.join(self.runs, grid), self.runs)
            self.assertAlmostEqual(low, g_low, places=4, msg=grid)
            self.assertAlmostEqual(high, g_high, places=4, msg=grid)
        self.assertEqual(len(surfaces(text)), 3)

        # The exploded model: the copies raised by 10 and 20.
        text = xmllint(self, strat)
        self.assertEqual(re.findall(r"<TOP_GRID>([^<]*)</TOP_GRID>", text), ["fixture/a_top_offset.grd", "fixture/b_top_offset.grd"])
        for unit, raise_by in (("a", 10), ("b", 20)):
            for face in ("top", "base"):
                _, _, _, _, _, _, listed = read_grid(os.path.join(self.project, "%s_%s.grd" % (unit, face)))
                _, _, _, _, _, _, raised = read_grid(os.path.join(self.project, "%s_%s_offset.grd" % (unit, face)))
                for i in range(21):
                    for j in range(21):
                        self.assertAlmostEqual(raised[i][j], listed[i][j] + raise_by, places=6)
        self.assertFalse(os.path.exists(os.path.join(self.runs, "outside_offset.grd")))

        # GRIDS_2_LOGS with OVERWRITE off: only BH-4, which has no Silt,
        # gains an interval, from the nearest nodes of A's grids.
        # Read back by the sqlite3 program.
        rows = [(r["BhId"], r["StratTypeId"], r["Depth1"], r["Depth2"], r["Comment"]) for r in sqlite3_rows(
            self.database(), "SELECT BhId, StratTypeId, Depth1, Depth2, Comment FROM Stratigraphy "
                             "ORDER BY BhId, StratTypeId, StratId")]
        marked = [r["BhId"] for r in sqlite3_rows(self.database(),
                                                  "SELECT BhId FROM Location WHERE NeedXYZCalc <> 0 ORDER BY BhId")]
        silt_bh4 = [r for r in rows if r[0] == 4 and r[1] == 2]
        self.assertEqual(len(silt_bh4), 1, rows)
        # BH-4 at (150, 600), collar 255: nodes at x 150, y 600.
        self.assertAlmostEqual(silt_bh4[0][2], 255 - planes["a_top.grd"](150, 600), places=6)
        self.assertAlmostEqual(silt_bh4[0][3], 255 - planes["a_base.grd"](150, 600), places=6)
        self.assertIn((2, 3, 3.0, 30.0, "logged by hand"), rows)
        self.assertIn((2, 3, 50.0, 65.0, None), rows)
        self.assertIn((1, 1, 0.0, 2.0, None), rows)
        # Every enabled hole is marked for its coordinates, the disabled
        # BH-7 is not.
        self.assertEqual(marked, [1, 2, 3, 4, 5, 6])

    def test_logs_overwrite_replaces_the_first_interval_of_each_named_unit(self):
        planes = self.unit_grids()
        sheet = self.write_sheet([
            ["", "a_top.grd", "a_base.grd", "", "", "", "", "Silt -- upper"],
            ["", "b_top.grd", "b_base.grd", "", "", "", "", "SAND"],
        ])
        log = self.run_fixture([
            "DATASHEET: " + sheet,
            "DEFINE: GRIDS_2_LOGS UNIT_NAME_COLUMN 8", "DEFINE: GRIDS_2_LOGS SUPERFACE_COLUMN 2",
            "DEFINE: GRIDS_2_LOGS SUBFACE_COLUMN 3", "DEFINE: GRIDS_2_LOGS OVERWRITE T",
            "DEFINE: GRIDS_2_LOGS PROMPT F", "EXECUTE: GRIDS_2_LOGS"])
        holes = [(r["BhId"], r["Easting"], r["Northing"], r["Elevation"], r["Enabled"]) for r in sqlite3_rows(
            self.database(), "SELECT BhId, Easting, Northing, Elevation, Enabled FROM Location")]
        rows = [(r["BhId"], r["StratTypeId"], r["Depth1"], r["Depth2"], r["Comment"]) for r in sqlite3_rows(
            self.database(), "SELECT BhId, StratTypeId, Depth1, Depth2, Comment FROM Stratigraphy "
                             "ORDER BY BhId, StratTypeId, Depth1")]
        for bh, x, y, elevation, enabled in holes:
            # The nearest node of the 50 m lattice, halves to even.
            nx, ny = round(x / 50) * 50, round(y / 50) * 50
            for unit, top, base in ((2, "a_top.grd", "a_base.grd"), (3, "b_top.grd", "b_base.grd")):
                mine = [r for r in rows if r[0] == bh and r[1] == unit]
                if not enabled:
                    continue
                self.assertGreaterEqual(len(mine), 1, (bh, unit, log[-3000:]))
                self.assertAlmostEqual(mine[0][2], elevation - planes[top](nx, ny), places=6, msg=(bh, unit))
                self.assertAlmostEqual(mine[0][3], elevation - planes[base](nx, ny), places=6, msg=(bh, unit))
        # BH-2's first Sand interval took the new depths and kept its
        # Comment; the repeat below the clay and every other unit stayed.
        bh2_sand = [r for r in rows if r[0] == 2 and r[1] == 3]
        self.assertEqual(len(bh2_sand), 2)
        self.assertIn("logged by hand", [r[4] for r in bh2_sand])
        self.assertIn((2, 3, 50.0, 65.0, None), rows)
        self.assertIn((6, 4, 40.0, 65.0, None), rows)
        self.assertEqual(len([r for r in rows if r[0] == 7]), 0)

    def test_a_damaged_grid_fails_its_stack_line_and_the_run_goes_on(self):
        self.unit_grids()
        damaged = os.path.join(self.project, "damaged.grd")
        with open(damaged, "w", newline="") as f:
            f.write("\r\n".join(["0", "0", "2", "1", "50", "50", "1", "2", "node", ""]))
        # Column 1 for the failing line, column 2 for the later one.
        sheet = self.write_sheet([["a_top.grd", "b_top.grd"], ["damaged.grd", ""], ["a_base.grd", ""]])
        first = os.path.join(self.runs, "first.xml")
        later = os.path.join(self.runs, "later.xml")
        lines = (fixture_project_lines() + ["DEFINE: %s %s %s" % s for s in SETTINGS] + [
            "DATASHEET: " + sheet, "DEFINE: GRIDS_TO_STACK GRID_COLUMN 1",
            "DEFINE: GENERAL 3D_OUTPUT " + first, "EXECUTE: GRIDS_2_STACK",
            "DEFINE: GENERAL 3D_OUTPUT " + later, "DEFINE: GRIDS_TO_STACK GRID_COLUMN 2", "EXECUTE: GRIDS_2_STACK",
            "HALT:", ""])
        path = os.path.join(self.runs, "halt.kcl")
        with open(path, "w", newline="") as f:
            f.write("\r\n".join(lines))
        self.run_.start(path, "/HIDE")
        rc, out = self.run_.wait_for_exit(110)
        with open(os.path.join(self.run_.user_folder, "OV2006_Log.txt"), "rb") as f:
            log = f.read().decode("utf-8", errors="replace")
        self.assertEqual(rc, 1, out)
        failed_line = 1 + lines.index("EXECUTE: GRIDS_2_STACK")
        self.assertIn("EXECUTE: GRIDS_2_STACK in line %d failed." % failed_line, log)
        self.assertEqual(log.count("EXECUTE: GRIDS_2_STACK in line"), 1, log[-3000:])
        self.assertRegex(log, r"ERROR: [^\r\n]*%s" % re.escape(damaged))
        # The good grids of the failed line are stacked all the same.
        text = xmllint(self, first)
        self.assertEqual(re.findall(r"<GRID_NAME>([^<]*)</GRID_NAME>", text),
                         ["fixture/a_top.grd", "fixture/a_base.grd"])
        text = xmllint(self, later)
        self.assertEqual(re.findall(r"<GRID_NAME>([^<]*)</GRID_NAME>", text), ["fixture/b_top.grd"])
        self.assertIn("a line of the run failed; the program ends with status 1.", log)


if __name__ == "__main__":
    unittest.main()
