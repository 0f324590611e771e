"""OV2006 running the slope, drainage and morph commands from a command
file run with /HIDE: DOWNHILL_MAP and UPHILL_MAP arrows on a plane
dipping 30 degrees east, read by the outside plot decoder; DEPIT on a
fixture with a pit inside and one on column 1; DRAINAGE_GRID on a valley
against a Python flow tracer written from the command's description; the
FLOW_DIAGRAM scene validated by xmllint against the viewer's DTD; and
GRID_MORPH's frame grids read back by the outside grid reader."""
import math
import os
import subprocess
import unittest
import xml.etree.ElementTree as ET

import grid_map_test
import grid_utilities_test
from grid_map_test import write_grid
from grid_utilities_test import plane_attitude, read_grid

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
DTD = os.path.join(SOURCE, "app", "vistrex3d2006", "Vistrex3D2006.dtd")
TAN30 = math.tan(math.radians(30))


def plane_east(ncols, nrows, spacing):
    return [[1000 - TAN30 * i * spacing for _ in range(nrows)] for i in range(ncols)]


def slope_and_aspect(nodes, spacing):
    """The dip and dip direction of every node from the plane through it,
    the node of the next column and that of the next row (the previous
    ones on the last column and row)."""
    ncols, nrows = len(nodes), len(nodes[0])
    slope = [[0.0] * nrows for _ in range(ncols)]
    aspect = [[0.0] * nrows for _ in range(ncols)]
    for i in range(ncols):
        ib = i + 1 if i + 1 < ncols else i - 1
        for j in range(nrows):
            jc = j + 1 if j + 1 < nrows else j - 1
            slope[i][j], aspect[i][j] = plane_attitude((i * spacing, j * spacing, nodes[i][j]),
                                                       (ib * spacing, j * spacing, nodes[ib][j]),
                                                       (i * spacing, jc * spacing, nodes[i][jc]))
    return slope, aspect


def drainage_counts(nodes, spacing):
    """Flow from every node of columns and rows 1 on: steps of one spacing
    toward the nearest node's aspect, at most 100, stopping outside the
    dip window (the slopes' own range), when the next point's nearest node
    is on column or row 0 or beyond the grid, or when it comes back within
    a tenth of a spacing of the previous step's start; each step adds one
    to the node nearest its end."""
    ncols, nrows = len(nodes), len(nodes[0])
    slope, aspect = slope_and_aspect(nodes, spacing)
    lo = min(min(c) for c in slope)
    hi = max(max(c) for c in slope)
    count = [[0] * nrows for _ in range(ncols)]
    for i0 in range(1, ncols):
        for j0 in range(1, nrows):
            x, y = i0 * spacing, j0 * spacing
            previous = None
            for _ in range(100):
                i, j = round(x / spacing), round(y / spacing)
                s, a = slope[i][j], aspect[i][j]
                if s < lo or s > hi:
                    break
                nx = x + spacing * math.sin(math.radians(a))
                ny = y + spacing * math.cos(math.radians(a))
                ni, nj = round(nx / spacing), round(ny / spacing)
                if not (1 <= ni <= ncols - 1 and 1 <= nj <= nrows - 1):
                    break
                if previous and abs(nx - previous[0]) < 0.1 * spacing and abs(ny - previous[1]) < 0.1 * spacing:
                    break
                count[ni][nj] += 1
                previous = (x, y)
                x, y = nx, ny
    return count


class SlopeCommands(unittest.TestCase):
    # The run in a temporary HOME, its folder and command file, and the
    # plot decoding, as the grid utility and grid map runs have them.
    setUp = grid_utilities_test.GridUtilityCommands.setUp
    path = grid_utilities_test.GridUtilityCommands.path
    run_commands = grid_utilities_test.GridUtilityCommands.run_commands
    decode = grid_map_test.GridMapCommand.decode

    def test_arrows_point_downhill_and_uphill(self):
        write_grid(self.path("plane.grd"), 0, 0, 10, plane_east(5, 4, 10))
        lines = []
        for command in ("DOWNHILL_MAP", "UPHILL_MAP"):
            lines += ["DEFINE: GENERAL 2D_OUTPUT " + self.path(command + ".vs6"),
                      "DEFINE: %s INPUT_FILE %s" % (command, self.path("plane.grd")),
                      "DEFINE: %s MIN_DIP 0" % command, "DEFINE: %s MAX_DIP 90" % command,
                      "DEFINE: %s FIXED_LENGTH T" % command, "DEFINE: %s FIXED_COLORS T" % command,
                      "EXECUTE: " + command]
        self.run_commands(lines)
        for command, sign in (("DOWNHILL_MAP", 1), ("UPHILL_MAP", -1)):
            records = self.decode(self.path(command + ".vs6"))
            shafts = [r["fields"] for r in records if r.get("kind") == "line"]
            heads = [r["blob"] for r in records if r.get("kind") == "polyfill"]
            self.assertEqual(len(shafts), 20, command)
            self.assertEqual(len(heads), 20, command)
            for k, (shaft, head) in enumerate(zip(shafts, heads)):
                node = (10 * (k // 4), 10 * (k % 4))
                tail, tip = (shaft["x1"], shaft["y1"]), head[2]
                # 0.8 spacings long, along x in the direction of the fall,
                # centred on the node.
                self.assertAlmostEqual(math.dist(tail, tip), 8, places=4)
                self.assertAlmostEqual((tip[0] - tail[0]) * sign, 8, places=4)
                self.assertAlmostEqual((tail[0] + tip[0]) / 2, node[0], places=4)
                self.assertAlmostEqual((tail[1] + tip[1]) / 2, node[1], places=4)

    def test_depit_raises_a_pit_and_leaves_column_1(self):
        nodes = plane_east(7, 7, 10)
        nodes[3][3] -= 20
        nodes[1][4] -= 20
        write_grid(self.path("pits.grd"), 0, 0, 10, nodes)
        self.run_commands(["DEFINE: DEPIT INPUT_GRID " + self.path("pits.grd"),
                           "DEFINE: DEPIT OUTPUT_GRID " + self.path("nopits.grd"), "EXECUTE: DEPIT"])
        _, _, _, _, _, _, out = read_grid(self.path("nopits.grd"))
        around = [nodes[3 + di][3 + dj] for di in (-1, 0, 1) for dj in (-1, 0, 1) if di or dj]
        self.assertAlmostEqual(out[3][3], sum(around) / 8, places=9)
        self.assertAlmostEqual(out[1][4], nodes[1][4], places=9)
        for i in range(7):
            for j in range(7):
                if (i, j) != (3, 3):
                    self.assertAlmostEqual(out[i][j], nodes[i][j], places=9)

    def test_drainage_grid_counts_along_a_valley(self):
        # A valley along y falling south: 2 per unit across, 1 per unit along.
        spacing = 10
        nodes = [[2 * abs(i * spacing - 100) + j * spacing for j in range(15)] for i in range(21)]
        write_grid(self.path("valley.grd"), 0, 0, spacing, nodes)
        self.run_commands(["DEFINE: DRAINVOL INPUT_GRID " + self.path("valley.grd"),
                           "DEFINE: DRAINVOL OUTPUT_GRID " + self.path("drain.grd"),
                           "DEFINE: DRAINVOL MIN_DIP 0", "DEFINE: DRAINVOL MAX_DIP 90", "EXECUTE: DRAINAGE_GRID"])
        ncols, nrows, _, _, _, _, out = read_grid(self.path("drain.grd"))
        self.assertEqual((ncols, nrows), (21, 15))
        expected = drainage_counts(nodes, spacing)
        self.assertEqual([[int(v) for v in c] for c in out], expected)
        # The flow gathers on the valley floor.
        self.assertGreater(max(expected[10]), max(expected[3]))

    def test_flow_diagram_scene(self):
        write_grid(self.path("plane.grd"), 0, 0, 10, plane_east(8, 4, 10))
        self.run_commands(["DEFINE: GENERAL 3D_OUTPUT " + self.path("drainage.xml"),
                           "DEFINE: DRAINMOD GRID_FILE " + self.path("plane.grd"),
                           "DEFINE: DRAINMOD MONOCHROME T", "DEFINE: DRAINMOD COLOR 255",
                           "DEFINE: DRAINMOD REMOVE_PITS T", "DEFINE: DRAINMOD THICKNESS 2",
                           "DEFINE: DRAINMOD SPACING 1", "DEFINE: DRAINMOD MIN_SEGMENTS 4",
                           "DEFINE: DRAINMOD MIN_DIP 0", "DEFINE: DRAINMOD MAX_DIP 90", "EXECUTE: FLOW_DIAGRAM"])
        scene = self.path("drainage.xml")
        done = subprocess.run(["xmllint", "--noout", "--nonet", "--dtdvalid", DTD, scene],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.assertEqual(done.returncode, 0, done.stdout.decode(errors="replace"))
        groups = [g for g in ET.parse(scene).getroot().iter("GROUP") if g.get("Name") == "Drainage"]
        self.assertEqual(len(groups), 1)
        paths = groups[0].findall("POLYLINE")
        # Seeds on columns 1 to 3 of rows 1 to 3 make 4 steps or more.
        self.assertEqual(len(paths), 9)
        for p in paths:
            self.assertEqual(p.findtext("NAME"), "Path")
            for v in p.findall("VERTEX_3D"):
                x, z = float(v.findtext("X")), float(v.findtext("Z"))
                self.assertAlmostEqual(z, 1000 - TAN30 * round(x / 10) * 10, places=3)

    def test_grid_morph_frames(self):
        write_grid(self.path("a.grd"), 0, 0, 10, [[10, 0], [-1e27, 10]])
        write_grid(self.path("b.grd"), 0, 0, 10, [[60, 100], [5, 60]])
        frames = self.path("frames")
        os.makedirs(frames)
        log = self.run_commands(["DEFINE: GRID_MORPH INITIAL_GRID " + self.path("a.grd"),
                                 "DEFINE: GRID_MORPH FINAL_GRID " + self.path("b.grd"),
                                 "DEFINE: GRID_MORPH OUTPUT_FOLDER " + frames, "DEFINE: GRID_MORPH ROOT_NAME m",
                                 "DEFINE: GRID_MORPH TOTAL_FRAMES 5", "DEFINE: GRID_MORPH SAVE_GRIDS T",
                                 "DEFINE: GRID_MORPH DELAY 100", "EXECUTE: GRID_MORPH"])
        self.assertEqual(sorted(os.listdir(frames)), ["m_002.grd", "m_003.grd", "m_004.grd"])
        for k, name in enumerate(("m_002.grd", "m_003.grd", "m_004.grd"), start=1):
            f = k / 5
            _, _, _, _, _, _, out = read_grid(os.path.join(frames, name))
            self.assertAlmostEqual(out[0][0], 10 * (1 - f) + 60 * f, places=9)
            self.assertAlmostEqual(out[0][1], 100 * f, places=9)
            self.assertLessEqual(out[1][0], -9.99999e26)
            self.assertAlmostEqual(out[1][1], 10 * (1 - f) + 60 * f, places=9)
        # The slide show of the frames' pictures follows; this run drew no
        # maps, so it stops at the first picture, named in lower case as
        # the slide show names its pictures.
        self.assertIn("Unable to locate " + os.path.join(frames, "m_001.jpg").lower(), log)


if __name__ == "__main__":
    unittest.main()
