"""End-to-end runs of LITH_PROFILE, LITH_SECTION, LITH_FENCE and
LITH_MODEL on the shared fixture project
(tests/data/projects/fixture_project.kcl). LITH_PROFILE and LITH_FENCE
build their lithology model from the fixture's boreholes through the
command (LITHOMOD CREATE_NEW_MODEL): the model spans the project box and
holds each borehole's lithology where the borehole passes. The fixture's
DIMENSIONS: line sets X and Y only and leaves Z at its defaults, 0 to 100,
below every borehole, where the model would hold no lithology: these runs
give the project a Z range that holds the boreholes first. LITH_PROFILE
adds the 2D logs and the location map: the outside plot decoder reads the
profile, and each cell's filled polygons carry exactly the colours worked
out here from the model file (read back by the reader below) and the
LithType Backgrounds that sqlite3 reads. LITH_SECTION cuts a model
written here, with null voxels (white) and a value of no type (drawn as
itself), along a section from an xy table (FENCELOC STYLE 3); sqlite3
shows the boreholes unchanged after its logs. A damaged model file fails
its LITH_SECTION line (the log names the file and line of the damage),
the later lines still run, and HALT: ends the run with status 1; the run
with the good model ends with 0.
LITH_FENCE writes lithology panels with their surface fences and 3D
logs, LITH_MODEL the voxels:
xmllint validates both scenes against the installed DTD, every vertical
grid names a panel file that exists, and the volumetrics notes equal
numpy's voxel counts times the voxel volume. LITH_MODEL without a diagram
but with a new model only builds the model file, and leaves the old one as
it was when no lithology point reaches the model."""
import math
import os
import re
import subprocess
import unittest
import xml.etree.ElementTree as ET

import numpy

from grid_map_test import write_grid
from grid_programs_test import clipped
from ov_run import FixtureProjectRuns

WHITE = 0xFFFFFF
LOG_COLUMNS = ["PLOT_TITLE", "PLOT_DEPTHBAR", "PLOT_LITH", "PLOT_LITH_TEXT", "PLOT_STRAT", "PLOT_STRAT_TEXT",
               "PLOT_CONSTRUCTION", "PLOT_CONSTRUCTION_TEXT"]
# The 2D logs show only their axis, in red: the cells are the only filled
# polygons, and each log is one red polyline straight down the hole.
LOG_LINES = ["DEFINE: LOG2D %s no" % k for k in LOG_COLUMNS] + [
    "DEFINE: LOG2D PLOT_AXIS yes", "DEFINE: LOG2D AXIS_LTYPE Solid/1/Red", "DEFINE: LOG_PROFILE CLIP_DISTANCE 10"]


def write_solid_model(path):
    """Columns x = 0 .. 1000 and rows y = 0 .. 1000 every 100, layers
    z = 180 .. 260 every 10. Lithology 1 below a surface that rises
    eastwards, 3 above another, 2 between; a pocket of value 7 (no type)
    and null voxels at the top of the north-east corner."""
    lines = ["0", "1000", "100", "10", "0", "1000", "100", "10", "180", "260", "10", "8"]
    for k in range(9):
        z = 180 + 10 * k
        for j in range(11):
            for i in range(11):
                if i >= 8 and j >= 8 and k >= 7:
                    v = -1e27
                elif 3 <= i <= 4 and k == 4:
                    v = 7
                elif z < 200 + 4 * i:
                    v = 1
                elif z > 240 - 2 * j:
                    v = 3
                else:
                    v = 2
                lines.append(repr(float(v)))
    with open(path, "w", newline="") as f:
        f.write("\r\n".join(lines) + "\r\n")


def read_solid_model(path):
    """The lattice and voxels of a solid model file: twelve header lines
    (x min, x max, x spacing, nx - 1, then y and z alike), then one value a
    line, layer outermost, row, column innermost."""
    with open(path) as f:
        values = [float(line) for line in f.read().split()]
    head = values[:12]
    axes = []
    for a in range(3):
        low, high, spacing, last = head[4 * a:4 * a + 4]
        axes.append((low, high, spacing, int(round(last)) + 1))
    nx, ny, nz = (axes[a][3] for a in range(3))
    voxels = values[12:]
    assert len(voxels) == nx * ny * nz, (len(voxels), nx, ny, nz)

    def node(i, j, k):
        return voxels[(k * ny + j) * nx + i]
    return axes, node


def nearest(value, axis):
    low, _, spacing, count = axis
    r = round((value - low) / spacing)  # halves to even, as the program rounds
    return min(max(int(r), 0), count - 1)


def expected_cells(model, types, x1, y1, x2, y2, x_offset=0.0):
    """Every cell of the cut: (x near, x far, z bottom, z top) and the set of
    its corners' colours. The steps are the fewest m >= 2 equal parts no
    longer than half a cell diagonal; a corner value within 0.001 of a
    G-Value takes the Background of the first such type by Name, a null
    node is white, any other value is rounded."""
    axes, node = model
    (xa, ya, za) = axes
    length = math.hypot(x2 - x1, y2 - y1)
    half = 0.5 * math.hypot(xa[2], ya[2])
    m = 2
    while length / m > half:
        m += 1
    step = length / m

    def colour(v):
        for g, background in types:
            if abs(v - g) <= 0.001:
                return background
        return WHITE if v < -9.99999e26 else int(round(v))
    cells = {}
    for s in range(m):
        xs, ys = x1 + (x2 - x1) * s / m, y1 + (y2 - y1) * s / m
        xf, yf = x1 + (x2 - x1) * (s + 1) / m, y1 + (y2 - y1) * (s + 1) / m
        ni, nj = nearest(xs, xa), nearest(ys, ya)
        fi, fj = nearest(xf, xa), nearest(yf, ya)
        for k in range(za[3] - 1):
            corners = {colour(node(ni, nj, k)), colour(node(ni, nj, k + 1)),
                       colour(node(fi, fj, k + 1)), colour(node(fi, fj, k))}
            z0 = za[0] + k * za[2]
            cells[(s, k)] = ((x_offset + s * step, x_offset + (s + 1) * step, z0, z0 + za[2]), corners)
    return cells, step


# The project's Z range 160 to 260 every 5 (the boreholes reach from 165
# to 255), stored as the project dimensions; the SQL block reads them back.
BOREHOLE_Z_RANGE = [
    "SQL:",
    "UPDATE ProjectInfo SET Value = CASE Item WHEN 'Zmin' THEN '160' WHEN 'Zmax' THEN '260' WHEN 'Zspacing' THEN '5'",
    " ELSE '21' END WHERE Category = 'Dimensions' AND Item IN ('Zmin', 'Zmax', 'Zspacing', 'Znodes');",
    "SQL-END",
]

# The default Z range, 0 to 100 every 5, below every fixture borehole.
DEFAULT_Z_RANGE = [
    "SQL:",
    "UPDATE ProjectInfo SET Value = CASE Item WHEN 'Zmin' THEN '0' WHEN 'Zmax' THEN '100' WHEN 'Zspacing' THEN '5'",
    " ELSE '21' END WHERE Category = 'Dimensions' AND Item IN ('Zmin', 'Zmax', 'Zspacing', 'Znodes');",
    "SQL-END",
]

# BH-1 stands on the node x 100, y 100 of the fixture's box; its
# lithology by elevation (collar 250): Clay 250-230, Sand & gravel
# 230-205, Limestone 205-190.
BH1_LITHOLOGY = [(230.0, 250.0, "Clay"), (205.0, 230.0, "Sand & gravel"), (190.0, 205.0, "Limestone")]


class LithPrograms(FixtureProjectRuns, unittest.TestCase):
    def setUp(self):
        self.set_up_fixture_runs()
        self.model = os.path.join(self.runs, "built.mod")

    def check_built_model(self):
        """The model built from the fixture spans its project box (Z from
        the project dimensions, not the defaults), holds every lithology
        type and, down BH-1, the type of each of its intervals."""
        axes, node = read_solid_model(self.model)
        self.assertEqual([(a[0], a[1]) for a in axes], [(0.0, 1000.0), (0.0, 1000.0), (160.0, 260.0)])
        g_values = {name: float(g) for name, g in (r.rsplit("|", 1) for r in filter(None, self.sqlite(
            'SELECT Name, "G-Value" FROM LithType;').split("\n")))}
        with open(self.model) as f:
            values = set(float(v) for v in f.read().split()[12:])
        self.assertTrue(set(g_values.values()) <= values, values)
        i, j = nearest(100.0, axes[0]), nearest(100.0, axes[1])
        for low, high, name in BH1_LITHOLOGY:
            k = nearest((low + high) / 2, axes[2])
            self.assertEqual(node(i, j, k), g_values[name], (low, high, name))

    def run_commands(self, lines, make_project=True, line_fails=False):
        return self.run_fixture_commands((BOREHOLE_Z_RANGE if make_project else []) + lines, make_project,
                                         timeout=110, line_fails=line_fails)

    def lith_types(self):
        rows = self.sqlite('SELECT "G-Value", Background FROM LithType ORDER BY Name;').split()
        return [(float(g), int(b)) for g, b in (r.split("|") for r in rows)]

    def check_cells(self, records, cells):
        """Each polyfill lies in one cell and carries one of its corners'
        colours; together a cell's polygons carry every one of them."""
        found = {}
        for r in records:
            if r.get("kind") != "polyfill":
                continue
            pts = r["blob"]
            xs = [p[0] for p in pts]
            zs = [p[1] for p in pts]
            home = [key for key, ((a, b, c, d), _) in cells.items()
                    if min(xs) >= a - 1e-6 and max(xs) <= b + 1e-6 and min(zs) >= c - 1e-6 and max(zs) <= d + 1e-6]
            self.assertEqual(len(home), 1, pts)
            found.setdefault(home[0], set()).add(r["fields"]["fill_colour"])
        self.assertEqual(set(found), set(cells))
        for key, (_, colours) in cells.items():
            self.assertEqual(found[key], colours, key)

    def log_positions(self, records):
        """The x of every red vertical polyline, rounded to 3 decimals."""
        xs = set()
        for r in records:
            if r.get("kind") == "polyline" and r["fields"].get("line_type.colour") == 255:
                pts = r["blob"]
                if pts and all(abs(p[0] - pts[0][0]) < 1e-9 for p in pts):
                    xs.add(round(pts[0][0], 3))
        return sorted(xs)

    def validate(self, scene):
        dtd = os.path.join(os.path.dirname(os.path.abspath(os.environ["OV2006"])), "Vistrex3D2006.dtd")
        done = subprocess.run(["xmllint", "--noout", "--nonet", "--dtdvalid", dtd, scene],
                              capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)

    def test_profile_and_section_colour_every_cell_by_its_corners(self):
        plot = os.path.join(self.runs, "profile.vs6")
        traverse = (100.0, 100.0, 700.0, 120.0)
        log = self.run_commands([
            "DEFINE: GENERAL 2D_OUTPUT " + plot,
            "DEFINE: FENCELOC STYLE 2", "DEFINE: FENCELOC SHOW_MAP no",
            "DEFINE: PROFILE X1 %g" % traverse[0], "DEFINE: PROFILE Y1 %g" % traverse[1],
            "DEFINE: PROFILE X2 %g" % traverse[2], "DEFINE: PROFILE Y2 %g" % traverse[3],
            "DEFINE: LITHOMOD CREATE_NEW_MODEL yes", "DEFINE: LITHOMOD NEW_MODEL_NAME " + self.model,
            "DEFINE: PLOT_LOGS ADD_2D_LOGS yes",
            "DEFINE: PROFILE_MAP INCLUDE yes", "DEFINE: PROFILE_MAP INCLUDE_BOREHOLES no"] + LOG_LINES +
            ["EXECUTE: LITH_PROFILE"])
        self.assertTrue(os.path.exists(self.model), log)
        self.assertTrue(os.path.exists(plot), log)
        self.check_built_model()
        model = read_solid_model(self.model)
        (xa, ya, _) = model[0]
        self.assertEqual((xa[0], xa[1]), (ya[0], ya[1]))  # a square lattice
        line = clipped(*traverse, xa[0], xa[1])
        cells, _ = expected_cells(model, self.lith_types(), *line)
        records = self.decode_plot(plot)
        self.check_cells(records, cells)
        # The logs follow the stored traverse made 0.1 % longer at each
        # end: BH-1 and BH-3 stand on its ends, BH-2 (50 m off the line)
        # is clipped; x is measured from the lengthened start.
        length = math.hypot(traverse[2] - traverse[0], traverse[3] - traverse[1])
        self.assertEqual(self.log_positions(records), [round(0.001 * length, 3), round(1.001 * length, 3)])
        # The location map is a plot of its own.
        self.assertTrue(os.path.exists(os.path.join(self.runs, "profile_IndexMap.vs6")), log)

        # The section along three vertices of an xy table cuts a model
        # written here panel by panel; its logs leave the boreholes as they
        # were.
        written = os.path.join(self.runs, "lith.mod")
        write_solid_model(written)
        model = read_solid_model(written)
        before = self.sqlite("SELECT * FROM Location ORDER BY BhId;")
        vertices = [(100.0, 100.0), (400.0, 150.0), (700.0, 120.0)]
        self.use_xy_table(vertices)
        section = os.path.join(self.runs, "section.vs6")
        log = self.run_commands([
            "DEFINE: GENERAL 2D_OUTPUT " + section,
            "DEFINE: FENCELOC STYLE 3", "DEFINE: FENCELOC SHOW_MAP no",
            "DEFINE: LITHOMOD CREATE_NEW_MODEL no", "DEFINE: LITHOMOD OLD_MODEL_NAME " + written,
            "DEFINE: PLOT_LOGS ADD_2D_LOGS yes", "DEFINE: PROFILE_MAP INCLUDE no"] + LOG_LINES +
            ["EXECUTE: LITH_SECTION"], make_project=False)
        self.assertTrue(os.path.exists(section), log)
        expected = {}
        offset = 0.0
        for n, (a, b) in enumerate(zip(vertices, vertices[1:])):
            panel, _ = expected_cells(model, self.lith_types(), a[0], a[1], b[0], b[1], offset)
            expected.update({(n,) + key: value for key, value in panel.items()})
            offset += math.hypot(b[0] - a[0], b[1] - a[1])
        records = self.decode_plot(section)
        self.check_cells(records, expected)
        # Each vertex's nearest borehole (BH-1, BH-2, BH-3 stand on them)
        # at the vertex's distance along the section.
        self.assertEqual(self.log_positions(records), [0.0, round(math.hypot(300, 50), 3), round(offset, 3)])
        self.assertEqual(self.sqlite("SELECT * FROM Location ORDER BY BhId;"), before)

    def run_to_halt(self, lines):
        """Runs the lines on the fixture project made before, ending with
        HALT:, and gives the program's exit status, its output and the log's
        lines. The lines are numbered from 4 in the file: PROJECT: and the
        two display lines come first."""
        if os.path.exists(self.log):
            os.remove(self.log)
        path = os.path.join(self.runs, "halt.kcl")
        with open(path, "w", newline="") as f:
            f.write("\r\n".join(["PROJECT: fixture", "DEFINE: GENERAL 2D_DISPLAY no",
                                  "DEFINE: GENERAL 3D_DISPLAY no"] + lines + ["HALT:", ""]))
        self.run_.start(path, "/HIDE")
        rc, out = self.run_.wait_for_exit(110)
        return rc, out, self.log_lines()

    def test_a_damaged_model_fails_its_section_line_and_the_run_goes_on(self):
        """LITH_SECTION on a model file one of whose voxel lines is damaged
        makes no section: the log names the command failed, with the file
        and line of the damage from the model reader; the later lines still
        run (a section of the good model is made), and HALT: ends the
        program with status 1, so that a script can tell. The same run with
        the good model in place of the damaged one ends with status 0."""
        self.run_commands([])
        good = os.path.join(self.runs, "lith.mod")
        write_solid_model(good)
        with open(good, newline="") as f:
            lines = f.read().split("\r\n")
        # Twelve header lines, then one voxel a line: line 15 is the third
        # voxel, 1.0, written with a decimal comma.
        self.assertEqual(lines[14], "1.0")
        lines[14] = "1,0"
        damaged = os.path.join(self.runs, "damaged.mod")
        with open(damaged, "w", newline="") as f:
            f.write("\r\n".join(lines))
        self.use_xy_table([(100.0, 100.0), (400.0, 150.0), (700.0, 120.0)])
        first = os.path.join(self.runs, "first.vs6")
        later = os.path.join(self.runs, "later.vs6")

        def section_lines(model):
            return ["DEFINE: FENCELOC STYLE 3", "DEFINE: FENCELOC SHOW_MAP no", "DEFINE: PROFILE_MAP INCLUDE no",
                    "DEFINE: LITHOMOD CREATE_NEW_MODEL no",
                    "DEFINE: GENERAL 2D_OUTPUT " + first, "DEFINE: LITHOMOD OLD_MODEL_NAME " + model,
                    "EXECUTE: LITH_SECTION",
                    "DEFINE: GENERAL 2D_OUTPUT " + later, "DEFINE: LITHOMOD OLD_MODEL_NAME " + good,
                    "EXECUTE: LITH_SECTION"]

        damaged_run = section_lines(damaged)
        failed_line = 4 + damaged_run.index("EXECUTE: LITH_SECTION")
        halt_line = 4 + len(damaged_run)
        rc, out, log = self.run_to_halt(damaged_run)
        self.assertEqual(rc, 1, out)
        self.assertIn('ERROR: LITH_SECTION: Line 15 of solid model file "%s" is not a number: "1,0".' % damaged, log)
        self.assertIn("<<KCL>>EXECUTE: LITH_SECTION in line %d failed." % failed_line, log)
        self.assertEqual([l for l in log if l.endswith(" failed.")],
                         ["<<KCL>>EXECUTE: LITH_SECTION in line %d failed." % failed_line])
        self.assertIn("<<KCL>>HALT: in line %d: a line of the run failed; the program ends with status 1." % halt_line,
                      log)
        self.assertFalse(os.path.exists(first), log)
        self.assertTrue(os.path.exists(later), log)
        self.assertTrue(any(r.get("kind") == "polyfill" for r in self.decode_plot(later)))

        os.remove(later)
        rc, out, log = self.run_to_halt(section_lines(good))
        self.assertEqual(rc, 0, out)
        self.assertEqual([l for l in log if l.endswith(" failed.")], [])
        self.assertTrue(os.path.exists(first), log)
        self.assertTrue(os.path.exists(later), log)

    def test_a_section_line_table_that_cannot_be_read_fails_its_line(self):
        """LITH_SECTION whose section line comes from a point table that is
        not there makes no section: the locator's error names the table,
        the command's line counts as failed and HALT: ends the program with
        status 1 (the line used to count as done)."""
        self.run_commands([])
        good = os.path.join(self.runs, "lith.mod")
        write_solid_model(good)
        missing = os.path.join(self.runs, "gone.tab")
        self.replace_settings_line("XY_TABLE", missing)
        plot = os.path.join(self.runs, "section.vs6")
        run = ["DEFINE: FENCELOC STYLE 3", "DEFINE: FENCELOC SHOW_MAP no", "DEFINE: PROFILE_MAP INCLUDE no",
               "DEFINE: LITHOMOD CREATE_NEW_MODEL no", "DEFINE: LITHOMOD OLD_MODEL_NAME " + good,
               "DEFINE: GENERAL 2D_OUTPUT " + plot, "EXECUTE: LITH_SECTION"]
        rc, out, log = self.run_to_halt(run)
        self.assertEqual(rc, 1, out)
        self.assertTrue(any(l.startswith("ERROR: ") and missing in l for l in log), log)
        self.assertEqual([l for l in log if l.endswith(" failed.")],
                         ["<<KCL>>EXECUTE: LITH_SECTION in line %d failed." % (4 + run.index("EXECUTE: LITH_SECTION"))])
        self.assertFalse(os.path.exists(plot), log)

    def test_fence_and_model_scenes_validate_and_name_their_panel_files(self):
        scene = os.path.join(self.runs, "fence.xml")
        surface = os.path.join(self.runs, "surface.grd")
        write_grid(surface, 0.0, 0.0, 100.0, [[250.0 + i + j for j in range(11)] for i in range(11)])
        log = self.run_commands([
            "DEFINE: GENERAL 3D_OUTPUT " + scene,
            "DEFINE: SURFACE_FENCE INCLUDE yes", "DEFINE: SURFACE_FENCE GRID_NAME " + surface,
            "DEFINE: FENCELOC STYLE 2", "DEFINE: FENCELOC SHOW_MAP no",
            "DEFINE: PROFILE X1 100", "DEFINE: PROFILE Y1 100", "DEFINE: PROFILE X2 700", "DEFINE: PROFILE Y2 120",
            "DEFINE: LITHOMOD CREATE_NEW_MODEL yes", "DEFINE: LITHOMOD NEW_MODEL_NAME " + self.model,
            "DEFINE: PLOT_LOGS ADD_3D_LOGS yes", "DEFINE: PROFILE_MAP INCLUDE no",
            "EXECUTE: LITH_FENCE"])
        self.assertTrue(os.path.exists(scene), log)
        self.check_built_model()
        self.validate(scene)
        root = ET.parse(scene).getroot()
        names = [g.get("Name") for g in root.iter("GROUP")]
        self.assertIn("Lithology Fence", names)
        self.assertIn("Logs", names)
        # The fence panel (the profile line) carries its surface profile.
        fence = [g for g in root.iter("GROUP") if g.get("Name") == "Lithology Fence"][0]
        panels = fence.findall("GROUP")
        self.assertEqual(len(panels), 1)
        self.assertIn("Surface Profile", [e.text for e in panels[0].iter("NAME")])
        grids = [e.text for e in root.iter("GRID_NAME")]
        self.assertTrue(grids)
        for grid in grids:
            self.assertTrue(os.path.basename(grid).startswith("Fence_"), grid)
            self.assertTrue(os.path.exists(os.path.join(os.path.dirname(scene), grid)), grid)

        # The volumetrics: each type's voxel count in the model file times
        # the voxel volume (100 x 100 x 10), counted here with numpy.
        axes, _ = read_solid_model(self.model)
        with open(self.model) as f:
            values = numpy.array([float(v) for v in f.read().split()[12:]])
        voxel = axes[0][2] * axes[1][2] * axes[2][2]
        group = [g for g in root.iter("GROUP") if g.get("Name") == "Lithology Volumetrics"]
        self.assertEqual(len(group), 1)
        notes = [e.text for e in group[0].iter("INFO")]
        rows = self.sqlite('SELECT Name, "G-Value" FROM LithType ORDER BY Name;').split("\n")
        expected = {}
        for row in filter(None, rows):
            name, g = row.rsplit("|", 1)
            expected[name] = int(numpy.count_nonzero(numpy.abs(values - float(g)) <= 0.0001)) * voxel
        self.assertEqual(len(notes), len(expected), notes)
        for note in notes:
            name = note.split(" (")[0]
            volume = note.split("Volume = ")[1].rsplit(", Mass", 1)[0]
            self.assertEqual(int(re.sub(r"[^0-9]", "", volume)), int(expected[name]), note)

        voxels = os.path.join(self.runs, "model.xml")
        log = self.run_commands([
            "DEFINE: GENERAL 3D_OUTPUT " + voxels,
            "DEFINE: LITHOMOD CREATE_NEW_MODEL no", "DEFINE: LITHOMOD OLD_MODEL_NAME " + self.model,
            "DEFINE: LITHOMOD CREATE_DIAGRAM yes", "DEFINE: LITHOMOD VOXEL_STYLE 1",
            "DEFINE: PLOT_LOGS ADD_3D_LOGS no",
            "EXECUTE: LITH_MODEL"], make_project=False)
        self.assertTrue(os.path.exists(voxels), log)
        self.validate(voxels)
        with open(voxels, encoding="utf-8") as f:
            text = f.read()
        self.assertIn("Lithology Model", text)
        self.assertNotIn('Name="Logs"', text)

        # A new model when the project's Z range is again the default, 0 to
        # 100, below the fixture's lithology, would hold no lithology: the
        # old model file stays as it was, the log says why, and the line
        # fails (the run ends with status 1).
        built = os.path.join(self.runs, "again.mod")
        unwritten = os.path.join(self.runs, "none.xml")
        with open(self.model, "rb") as f:
            old_model = f.read()
        with open(built, "wb") as f:
            f.write(old_model)
        new_model_lines = [
            "DEFINE: GENERAL 3D_OUTPUT " + unwritten,
            "DEFINE: LITHOMOD CREATE_NEW_MODEL yes", "DEFINE: LITHOMOD NEW_MODEL_NAME " + built,
            "DEFINE: LITHOMOD CREATE_DIAGRAM no",
            "EXECUTE: LITH_MODEL"]
        log = self.run_commands(DEFAULT_Z_RANGE + new_model_lines, make_project=False, line_fails=True)
        with open(built, "rb") as f:
            self.assertEqual(f.read(), old_model, log)
        self.assertEqual([l for l in log if l.endswith(" failed.")],
                         [l for l in log if l.startswith("<<KCL>>EXECUTE: LITH_MODEL in line ")], log)
        self.assertEqual(len([l for l in log if l.endswith(" failed.")]), 1, log)
        self.assertTrue(any("reaches a voxel" in l and "was left as it was" in l for l in log), log)
        self.assertFalse(os.path.exists(unwritten), log)

        # A hole whose lithology lies in the Z range: the file is built
        # with its codes, no scene.
        self.run_commands([
            "SQL:",
            "INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled, Orientation)"
            " VALUES (8, 'BH-8', 500, 500, 90, 80, 1, 1);",
            "INSERT INTO Lithology (BhId, LithTypeId, Depth1, Depth2) VALUES (8, 1, 0, 40), (8, 3, 40, 80);",
            "SQL-END"], make_project=False)
        log = self.run_commands(new_model_lines, make_project=False)
        read_solid_model(built)  # a whole model file
        with open(built) as f:
            codes = set(float(v) for v in f.read().split()[12:])
        self.assertTrue({1.0, 3.0} <= codes, (codes, log))
        self.assertFalse(os.path.exists(unwritten), log)


if __name__ == "__main__":
    unittest.main()
