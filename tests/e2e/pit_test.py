"""OV2006 running EXTRACT_SOLID from a command file (pit.kcl /HIDE) on a
tilted ground surface and a grade model holding an ore lens at depth: the
excavation grid, the output model and the report are written, and the
brute force of tests/gridtools/pit_brute_force.py (every apex against
every voxel, written from the description) gives the same excavation
nodes, output voxels, volumes and stripping ratio, for the slopes -45
(with benches of 10), -90 and 0. A positive slope stops the command after
its message, with no report."""
import math
import os
import re
import subprocess
import unittest

from grid_map_test import write_grid
from ov_run import ProgramRun, decimal_point
from solid_models_test import long_real

HERE = os.path.dirname(os.path.abspath(__file__))
BRUTE_FORCE = os.path.join(HERE, "..", "gridtools", "pit_brute_force.py")

NX, NY, NZ = 12, 10, 16
X0, Y0, DX, DZ = 1000.0, 2000.0, 10.0, 5.0


def grade(i, j, k):
    r = math.sqrt(((i - 5.5) / 3.0) ** 2 + ((j - 4.0) / 2.5) ** 2 + ((k - 5.0) / 2.0) ** 2)
    return 4.0 - 2.0 * r


def ground(i, j):
    return 78.3 - 0.4 * i + 0.7 * j


def write_model(path):
    head = [X0, X0 + (NX - 1) * DX, DX, NX - 1, Y0, Y0 + (NY - 1) * DX, DX, NY - 1, 0.0, (NZ - 1) * DZ, DZ, NZ - 1]
    lines = [str(v) if n % 4 == 3 else long_real(v) for n, v in enumerate(head)]
    for k in range(NZ):
        for j in range(NY):
            for i in range(NX):
                lines.append(long_real(grade(i, j, k)))
    with open(path, "w", newline="") as f:
        f.write("\r\n".join(lines) + "\r\n")


def number(text):
    """A number of the report in the locale's form."""
    if decimal_point() == ",":
        text = text.replace(".", "").replace(",", ".")
    else:
        text = text.replace(",", "")
    return float(text)


class PitExtraction(unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.folder = os.path.join(self.run_.home, "pit")
        os.makedirs(self.folder)
        write_grid(self.path("ground.grd"), X0, Y0, DX, [[ground(i, j) for j in range(NY)] for i in range(NX)])
        write_model(self.path("grades.mod"))

    def path(self, name):
        return os.path.join(self.folder, name)

    def run_pit(self, slope, benches=False, bench_height=10, status=0):
        lines = ["PROJECT: " + self.folder, "DEFINE: GENERAL 2D_DISPLAY F", "DEFINE: GENERAL 3D_DISPLAY F",
                 "DEFINE: GRIDMAP CREATE_DIAGRAM F", "DEFINE: GENERIC_BLOCK_DIAGRAM INCLUDE_BLOCK_DIAGRAM F",
                 "DEFINE: EXTRACT INPUT_GRID " + self.path("ground.grd"),
                 "DEFINE: EXTRACT INPUT_MODEL " + self.path("grades.mod"),
                 "DEFINE: EXTRACT OUTPUT_GRID " + self.path("pit.grd"),
                 "DEFINE: EXTRACT OUTPUT_MODEL " + self.path("out.mod"),
                 "DEFINE: EXTRACT THRESHOLD_MIN 1.5", "DEFINE: EXTRACT THRESHOLD_MAX 10",
                 "DEFINE: EXTRACT DENSITY 2", "DEFINE: EXTRACT TARGET_NAME Ore", "DEFINE: EXTRACT PIT_NAME Pit",
                 "DEFINE: EXTRACT LENGTH_UNITS Meters", "DEFINE: EXTRACT MASS_UNITS Tonnes",
                 "DEFINE: EXTRACT MAX_DEPTH_FILTER F"]
        # Without a slope the one the settings file holds is used.
        if slope is not None:
            lines.append("DEFINE: EXTRACT MAX_SLOPE %r" % slope)
        lines += ["DEFINE: EXTRACT ADD_BENCHES %s" % ("T" if benches else "F"),
                 "DEFINE: EXTRACT BENCH_HEIGHT %d" % bench_height,
                 "DEFINE: EXTRACT ADD_BUFFER F", "DEFINE: EXTRACT OPTIMIZE F",
                 "EXECUTE: EXTRACT_SOLID", "EXIT:", ""]
        report = os.path.join(self.run_.user_folder, "Untitled.Txt")
        # A run ends when its log shows the end: the last run's log goes.
        for old in (report, os.path.join(self.run_.user_folder, "OV2006_Log.txt")):
            if os.path.exists(old):
                os.remove(old)
        rc, out, log = self.run_.run_command_file(self.path("pit.kcl"), "\n".join(lines), timeout=90)
        self.assertEqual(rc, status, out)
        return log, report

    def brute_force(self, slope, benches, bench_height):
        done = subprocess.run(["/usr/bin/python3", BRUTE_FORCE, self.path("ground.grd"), self.path("grades.mod"),
                               self.path("pit.grd"), self.path("out.mod"), "1.5", "10", "0", "0", repr(slope),
                               "1" if benches else "0", repr(float(bench_height)), "0"],
                              capture_output=True, text=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stderr)
        return {k: float(v) for k, v in (line.split() for line in done.stdout.split("\n") if line)}

    def check_report(self, report, want):
        with open(report, encoding="utf-8") as f:
            lines = f.read().split("\n")
        volumes = [number(line.split("...")[1].split()[0]) for line in lines if line.startswith("      Volume ...")]
        self.assertEqual(volumes, [round(want["ore_volume"]), round(want["excavated_waste"]),
                                   round(want["pit_volume"])], lines)
        ratios = [line for line in lines if line.startswith("   Stripping Ratio: ")]
        self.assertEqual(len(ratios), 2)
        for line in ratios:
            self.assertAlmostEqual(number(line.split(": ")[1].split(":")[0]), want["stripping_ratio"], delta=5e-4)
        depth = [line for line in lines if line.startswith("   Maximum Pit Depth: ")][0]
        self.assertAlmostEqual(number(depth.split(": ")[1].split()[0]), want["max_pit_depth"], delta=0.05)

    def test_the_brute_force_agrees_for_three_slopes(self):
        for slope, benches in ((-45.0, True), (-90.0, False), (0.0, False)):
            with self.subTest(slope=slope):
                log, report = self.run_pit(slope, benches)
                self.assertTrue(os.path.exists(self.path("pit.grd")), log)
                self.assertTrue(os.path.exists(self.path("out.mod")), log)
                want = self.brute_force(slope, benches, 10)
                self.assertGreater(want["ore_count"], 0)
                self.assertGreater(want["excavated_count"], 0)
                self.assertEqual(want["mismatched_nodes"], 0)
                self.assertEqual(want["mismatched_voxels"], 0)
                self.check_report(report, want)

    def test_a_positive_slope_stops_without_a_report(self):
        # A command file cannot set it: the slope's option runs from -90 to 0,
        # and the refused line fails the run.
        log, _ = self.run_pit(5.0, status=1)
        self.assertIn("<<KCL>>DEFINE: in line 18 failed.", log)
        self.assertIn('KCL Error: line 18: "5.0" lies outside the option\'s range, -90 to 0; '
                      'EXTRACT MAX_SLOPE was not changed.', log)
        # A settings file edited by hand still reaches the command's own
        # check, which fails the command's line: the run ends with status 1.
        settings = os.path.join(self.run_.user_folder, "MenuSettings.ini")
        with open(settings, encoding="utf-8", newline="") as f:
            text = f.read()
        edited = re.sub(r"(?m)^MAX_SLOPE=[^\r\n]*", "MAX_SLOPE=5", text)
        self.assertNotEqual(edited, text)
        with open(settings, "w", encoding="utf-8", newline="") as f:
            f.write(edited)
        for made in (self.path("pit.grd"), self.path("out.mod")):
            if os.path.exists(made):
                os.remove(made)
        log, report = self.run_pit(None, status=1)
        self.assertIn("Error: Maximum slope must be negative.", log)
        self.assertRegex(log, r"<<KCL>>EXECUTE: EXTRACT_SOLID in line \d+ failed\.")
        self.assertFalse(os.path.exists(report))
        self.assertFalse(os.path.exists(self.path("pit.grd")))


if __name__ == "__main__":
    unittest.main()
