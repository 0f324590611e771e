"""OV2006 running GRID_IMPORT from a command file (import.kcl /HIDE) on
files that gdal_translate made from one ESRI grid (AAIGrid, GSAG, GSBG,
GS7BG): each output grid file, read by the outside grid reader
tests/gridding/read_grd.py, holds the nodes that gdal_translate lists for
its input as XYZ, with GDAL's no-data nodes as null nodes (ESRI: the
DEFAULT_Z); a file that is not a grid of its format writes no grid and
names the file in the log."""
import os
import shutil
import subprocess
import unittest

from grid_utilities_test import read_grid
from ov_run import ProgramRun

NULL = -1e27
SOURCE = ("ncols 3\nnrows 4\nxllcorner 9\nyllcorner 19\ncellsize 2\nNODATA_value -9999\n"
          "10 11 12.5\n7 8 9\n4 -9999 6\n1 2 3\n")


def gdal_xyz(path):
    out = subprocess.run(["gdal_translate", "-q", "-of", "XYZ", path, "/vsistdout/"], capture_output=True,
                         text=True, timeout=60, check=True).stdout
    return [tuple(float(v) for v in line.split()) for line in out.splitlines() if line.strip()]


@unittest.skipIf(shutil.which("gdal_translate") is None, "gdal-bin is not installed")
class GridImportCommand(unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.folder = os.path.join(self.run_.home, "import")
        os.makedirs(self.folder)
        with open(self.path("source.asc"), "w") as f:
            f.write(SOURCE)

    def path(self, name):
        return os.path.join(self.folder, name)

    def run_imports(self, imports, status=0):
        """The log of the imports' run; status 1 when one of them is to fail."""
        lines = ["PROJECT: " + self.folder, "DEFINE: GENERAL 2D_DISPLAY F", "DEFINE: GENERAL 3D_DISPLAY F",
                 "DEFINE: GRIDMAP CREATE_DIAGRAM F", "DEFINE: GRID_IMPORT DEFAULT_Z -777"]
        for source, code, output in imports:
            lines += ["DEFINE: GRID_IMPORT INPUT_FILE " + source, "DEFINE: GRID_IMPORT INPUT_FORMAT %d" % code,
                      "DEFINE: GRID_IMPORT OUTPUT_FILE " + output, "EXECUTE: GRID_IMPORT"]
        rc, out, log = self.run_.run_command_file(self.path("import.kcl"), "\n".join(lines + ["EXIT:", ""]),
                                                  timeout=90)
        self.assertEqual(rc, status, out)
        return log

    def test_gdal_files_import_to_the_grids_gdal_reads(self):
        cases = [("AAIGrid", 37, -777), ("GSAG", 24, NULL), ("GSAG", 26, NULL), ("GSBG", 24, NULL),
                 ("GS7BG", 25, NULL)]
        imports = []
        for driver, code, _ in cases:
            source = self.path(driver + ".grd")
            subprocess.run(["gdal_translate", "-q", "-of", driver, self.path("source.asc"), source], check=True,
                           timeout=60)
            imports.append((source, code, self.path("%s_%d_out.grd" % (driver, code))))
        self.run_imports(imports)
        for (driver, code, missing), (source, _, output) in zip(cases, imports):
            with self.subTest(driver=driver, code=code):
                ncols, nrows, xmin, ymin, xs, ys, nodes = read_grid(output)
                self.assertEqual((ncols, nrows, xmin, ymin, xs, ys), (3, 4, 10.0, 20.0, 2.0, 2.0))
                listed = gdal_xyz(source)
                self.assertEqual(len(listed), 12)
                for x, y, z in listed:
                    i, j = round((x - xmin) / xs), round((y - ymin) / ys)
                    if z == -9999 or z > 1.7e38:
                        self.assertEqual(nodes[i][j], missing, (i, j))
                    else:
                        self.assertAlmostEqual(nodes[i][j], z, places=6, msg=(i, j))

    def test_a_bad_file_writes_no_grid(self):
        with open(self.path("bad.grd"), "wb") as f:
            f.write(b"DSRB\x04\x00\x00\x00\x02\x00\x00\x00")
        log = self.run_imports([(self.path("bad.grd"), 25, self.path("bad_out.grd"))], status=1)
        self.assertFalse(os.path.exists(self.path("bad_out.grd")))
        self.assertIn("bad.grd - Only reads Version 1 of Surfer 7/8 grid file.", log)
        self.assertIn("EXECUTE: GRID_IMPORT in line 9 failed.", log)


if __name__ == "__main__":
    unittest.main()
