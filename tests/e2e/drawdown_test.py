"""OV2006 running DRAWDOWN_GRID from a command file (drawdown.kcl /HIDE) on a
datasheet of three wells: the grid it writes, read back by the outside grid
reader, agrees node by node with the static level by inverse squared
distance plus a Theis sum worked out here with scipy.special.exp1."""
import math
import os
import unittest

from scipy.special import exp1

from grid_utilities_test import read_grid
from ov_run import ProgramRun, decimal_point

FEET = 3.2808333333333333
# x, y, static level, rate, radius, transmissivity, storativity, thickness, days (metric)
WELLS = [
    (1000, 5000, 210.0, 1500, 0.15, 250, 0.0002, 40, 30),
    (1300, 5100, 205.0, 2500, 0.2, 400, 0.0001, 25, 30),
    (1150, 5200, 215.0, 800, 0.1, 150, 0.0003, 3, 10),
]


def expected_node(x, y):
    """The static level and the drawdowns in metres, from the textbook Theis
    form s = 114.6 Q W(u) / T, u = 1.8701 r^2 S / (T t), in US units."""
    weights = values = 0.0
    level = None
    for w in WELLS:
        d2 = (x - w[0]) ** 2 + (y - w[1]) ** 2
        if d2 == 0:
            level = w[2]
            break
        weights += 1 / d2
        values += w[2] / d2
    node = level if level is not None else values / weights
    for w in WELLS:
        r = math.hypot(x - w[0], y - w[1]) * FEET or 2 * w[4] * FEET
        q, t = w[3] * 0.264172, w[5] * 80.412742525
        u = 1.8701 * r * r * w[6] / (t * w[8])
        s = 114.6 * q * exp1(u) / t * 0.3048006096012192
        node += max(-s, -w[7])
    return node


class DrawdownGrid(unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.folder = os.path.join(self.run_.home, "drawdown")
        os.makedirs(self.folder)

    def path(self, name):
        return os.path.join(self.folder, name)

    def test_grid_against_a_theis_sum(self):
        with open(self.path("wells.atd"), "w", newline="") as f:
            f.write("\r\n".join(["x\ty\tlevel\tq\tr\tT\tS\tb\tdays"] +
                                ["\t".join(str(v).replace(".", decimal_point()) for v in w) for w in WELLS] +
                                ["not\ta\twell"]) + "\r\n")
        grid = self.path("drawdown.grd")
        lines = ["PROJECT: " + self.folder, "DEFINE: GENERAL 2D_DISPLAY F", "DEFINE: GENERAL 3D_DISPLAY F",
                 "DEFINE: GRIDMAP CREATE_DIAGRAM F",
                 "DIMENSIONS: 900 1400 25 4900 5300 25",
                 "DEFINE: PROJECT HARDWIRE_DIMENSIONS T", "DEFINE: PROJECT CONFIRM_DIMENSIONS F",
                 "DATASHEET: " + self.path("wells.atd"),
                 "DEFINE: DRAWDOWN_SURFACE IMPERIAL_UNITS F",
                 "DEFINE: DRAWDOWN_SURFACE OUTPUT_FILE " + grid,
                 "EXECUTE: DRAWDOWN_GRID", "EXIT:", ""]
        rc, out, log = self.run_.run_command_file(self.path("drawdown.kcl"), "\n".join(lines), timeout=120)
        self.assertEqual(rc, 0, out)
        ncols, nrows, xmin, ymin, xs, ys, nodes = read_grid(grid)
        self.assertEqual((ncols, nrows, xmin, ymin, xs, ys), (21, 17, 900, 4900, 25, 25), log)
        for i in range(ncols):
            for j in range(nrows):
                want = expected_node(xmin + i * xs, ymin + j * ys)
                # W(u) by its approximations: 2e-7 absolute, 5e-5 relative.
                self.assertAlmostEqual(nodes[i][j], want, delta=1e-3, msg="node %d %d" % (i, j))
        # The nodes on the wells take their own levels less the drawdowns.
        self.assertLess(nodes[4][4], 210.0)


if __name__ == "__main__":
    unittest.main()
