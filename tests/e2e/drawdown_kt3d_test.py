"""OV2006 running DRAWDOWN_KT3D from a command file with the kriging
program KT3D_L1_APP of the build beside it: KT3D.par as the command's
table gives it, both grids read back by the outside grid reader (the
water levels of a slope and a well's cone, which the x, y and Q drifts
carry, come back at every node), the particle datasheet holding every
position of ptrack.out, the plot's track lines decoded, and the scene
valid against the viewer's DTD. A datasheet with too few water levels
fails the command's line with the reason, and a /HIDE run ends with
status 1."""
import json
import math
import os
import subprocess
import unittest

from atd_reader import read_atd
from grid_utilities_test import read_grid
from ov_run import CommandFileLog, ProgramRun, decimal_point

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", ".."))
DECODER = os.path.join(SOURCE, "tests", "plotfile", "decode_plot.py")
DTD = os.path.join(SOURCE, "app", "vistrex3d2006", "Vistrex3D2006.dtd")
GOLDEN = os.path.join(SOURCE, "tests", "data", "kt3d_par_golden.txt")

WELL = (2500.0, 2500.0)
POINTS = [(1100, 1200), (3900, 1400), (1500, 3800), (3600, 3500), (2000, 1900), (3100, 2100),
          (1300, 2600), (2700, 3000), (3800, 2400), (2200, 3300), (1800, 1500), (3300, 3900)]


def level(x, y):
    return 100 + 0.005 * x - 0.003 * y + 2 * math.log(math.hypot(x - WELL[0], y - WELL[1]))


class DrawdownKriging(CommandFileLog, unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.folder = os.path.join(self.run_.home, "kt3d")
        os.makedirs(self.folder)
        self.log = os.path.join(self.run_.user_folder, "OV2006_Log.txt")

    def path(self, name):
        return os.path.join(self.folder, name)

    def test_kriged_levels_tracks_plot_and_scene(self):
        point = decimal_point()
        rows = ["x\ty\tlevel\tpumping"]
        for x, y in POINTS:
            rows.append("%d\t%d\t%s\t" % (x, y, ("%.9f" % level(x, y)).replace(".", point)))
        rows.append("%d\t%d\t\t500" % WELL)
        with open(self.path("wells.atd"), "w", newline="") as f:
            f.write("\r\n".join(rows) + "\r\n")
        settings = {"WL_GRIDNAME": self.path("wl.grd"), "WLV_GRIDNAME": self.path("wlv.grd"),
                    "PTRACK_NAME": self.path("tracks.atd"), "STEPS": "40", "STEP_SIZE": "50",
                    "PARTICLES": "8", "PTRACK_BACK_INNER_RADIUS": "10", "PTRACK_BACK_CIRCLES": "1",
                    "PTRACK_COLOR": "1", "2D_DIAGRAM": "T", "2D_CONTOURS": "T", "2D_PATHS": "T",
                    "3D_DIAGRAM": "T", "3D_PATH_STYLE": "1"}
        lines = ["PROJECT: " + self.folder, "DEFINE: GENERAL 2D_DISPLAY F", "DEFINE: GENERAL 3D_DISPLAY F",
                 "DEFINE: GENERAL 2D_OUTPUT " + self.path("kt3d.vs6"),
                 "DEFINE: GENERAL 3D_OUTPUT " + self.path("kt3d.xml"),
                 "DIMENSIONS: 1000 3800 140 1000 3800 140",
                 "DEFINE: PROJECT HARDWIRE_DIMENSIONS T", "DEFINE: PROJECT CONFIRM_DIMENSIONS F",
                 "DATASHEET: " + self.path("wells.atd")]
        lines += ["DEFINE: DRAWDOWN_KT3D %s %s" % item for item in settings.items()]
        lines += ["EXECUTE: DRAWDOWN_KT3D", "EXIT:", ""]
        rc, out, log = self.run_.run_command_file(self.path("kt3d.kcl"), "\n".join(lines), timeout=120)
        self.assertEqual(rc, 0, out)
        system = self.run_.user_folder

        # KT3D.par: the golden's fixed lines, and the computed ones as the
        # command's table forms them.
        with open(os.path.join(system, "KT3D.par"), newline="") as f:
            written = f.read().split("\r\n")
        with open(GOLDEN, newline="") as f:
            golden = f.read().split("\r\n")
        self.assertEqual(len(written), len(golden))
        computed = {10: "21 1000.000000 140.000000              \\nx,xmn,xsiz",
                    11: "21 1000.000000 140.000000               \\ny,ymn,ysiz",
                    14: "%d   %d" % (12, 12) + " " * 34 + "\\min, max data for kriging",
                    26: "1 40 1000.00 0.2500 50.00 8 10.00 1              \\tracking: iback,nptp,transmis,porosity,"}
        for k, line in enumerate(written):
            self.assertEqual(line, computed.get(k, golden[k]), "line %d" % (k + 1))

        ncols, nrows, xmin, ymin, xs, ys, nodes = read_grid(self.path("wl.grd"))
        self.assertEqual((ncols, nrows, xmin, ymin, xs, ys), (21, 21, 1000, 1000, 140, 140), log)
        for i in range(ncols):
            for j in range(nrows):
                self.assertAlmostEqual(nodes[i][j], level(xmin + i * xs, ymin + j * ys), delta=1e-4,
                                       msg="node %d %d" % (i, j))
        variances = read_grid(self.path("wlv.grd"))[6]
        self.assertTrue(all(v >= 0 for column in variances for v in column))

        with open(os.path.join(system, "ptrack.out")) as f:
            positions = [line.split() for line in f if line.strip()]
        sheet = read_atd(self.path("tracks.atd"))
        self.assertEqual([sheet["titles"][c] for c in range(1, 6)], ["Easting", "Northing", "Elevation", "Time", "Color"])
        self.assertEqual(len(sheet["rows"]), len(positions))
        self.assertEqual(sum(1 for p in positions if float(p[2]) == 0), 8, "eight tracks begin at time 0")

        done = subprocess.run(["/usr/bin/python3", DECODER, self.path("kt3d.vs6")], capture_output=True, text=True,
                              timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        decoded = json.loads(done.stdout)
        self.assertIsNone(decoded["error"])
        lines = [r for r in decoded["records"] if r.get("kind") == "line"]
        # One line a step: every position but the first of each track.
        self.assertGreaterEqual(len(lines), len(positions) - 8)

        done = subprocess.run(["xmllint", "--noout", "--nonet", "--dtdvalid", DTD, self.path("kt3d.xml")],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.assertEqual(done.returncode, 0, done.stdout.decode(errors="replace"))

    def test_too_few_water_levels_fail_the_line(self):
        rows = ["x\ty\tlevel\tpumping", "1100\t1200\t101\t", "3900\t1400\t102\t", "1500\t3800\t103\t",
                "2500\t2500\t\t500"]
        with open(self.path("wells.atd"), "w", newline="") as f:
            f.write("\r\n".join(rows) + "\r\n")
        lines = ["PROJECT: " + self.folder, "DEFINE: GENERAL 2D_DISPLAY F", "DEFINE: GENERAL 3D_DISPLAY F",
                 "DEFINE: PROJECT HARDWIRE_DIMENSIONS T", "DEFINE: PROJECT CONFIRM_DIMENSIONS F",
                 "DATASHEET: " + self.path("wells.atd"),
                 "DEFINE: DRAWDOWN_KT3D WL_GRIDNAME " + self.path("wl.grd"), "EXECUTE: DRAWDOWN_KT3D",
                 "EXIT:", ""]
        path = self.path("kt3d.kcl")
        with open(path, "w", newline="") as f:
            f.write("\r\n".join(lines))
        self.run_.start(path, "/HIDE")
        rc, out = self.run_.wait_for_exit(120)
        self.assertEqual(rc, 1, out)
        log = self.log_lines()
        self.assertIn("ERROR: Kriging requires a minimum of 4 water level points.", log)
        self.assertIn("<<KCL>>EXECUTE: DRAWDOWN_KT3D in line %d failed." % (lines.index("EXECUTE: DRAWDOWN_KT3D") + 1),
                      log)
        self.assertFalse(os.path.exists(self.path("wl.grd")))


if __name__ == "__main__":
    unittest.main()
