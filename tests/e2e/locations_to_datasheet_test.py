"""BM_LOC_2_GU from a command file: boreholes go in through an SQL:
block, their locations are copied into the utilities datasheet, and
GRIDMAP grids the datasheet's Easting, Northing and Elevation columns by
the closest point into a grid only. The outside grid reader finds each
collar's elevation at the node on the collar."""
import os
import subprocess
import unittest

from ov_run import ProgramRun

HERE = os.path.dirname(os.path.abspath(__file__))
GRID_READER = os.path.join(HERE, "..", "gridding", "read_grd.py")

# Nine collars on a 100-unit lattice, each with its own elevation.
COLLARS = [("BH-%d%d" % (i, j), 1000 + 100 * i, 5000 + 100 * j, 50 + 10 * i + 1.25 * j)
           for i in range(3) for j in range(3)]


class LocationsToDatasheet(unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.project = os.path.join(self.run_.home, "Wells")
        os.makedirs(self.project)

    def test_locations_grid_to_the_collar_elevations(self):
        grid = os.path.join(self.project, "collars.grd")
        rows = ["INSERT INTO Location (Name, Easting, Northing, Elevation, TotalDepth, SymbolTypeId, Color) "
                "VALUES ('%s', %r, %r, %r, 30, 14, 255);" % c for c in COLLARS]
        lines = ["PROJECT: " + self.project, "SQL:"] + rows + ["SQL-END",
                 "DEFINE: GENERAL 2D_DISPLAY F",
                 "DEFINE: GENERAL 3D_DISPLAY F",
                 "EXECUTE: BM_LOC_2_GU",
                 # The locations' columns: 1 Name, 2 Easting, 3 Northing, 4 Elevation.
                 "DEFINE: MAP X_COLUMN 2",
                 "DEFINE: MAP Y_COLUMN 3",
                 "DEFINE: MAP Z_COLUMN 4",
                 "DEFINE: GRIDMAP CREATE_NEW_GRID T",
                 "DEFINE: GRIDMAP NEW_GRID_NAME " + grid,
                 "DEFINE: GRIDMAP DATAGRID_BASED T",
                 "DEFINE: GRIDMAP CREATE_DIAGRAM F",
                 "DEFINE: GRIDDING METHOD 8",  # the closest point
                 "DEFINE: DECLUSTER DECLUSTER F",
                 "DEFINE: PROJECT HARDWIRE_DIMENSIONS F",
                 "DEFINE: PROJECT CONFIRM_DIMENSIONS F",
                 "DEFINE: GRIDSIZE DIMENSIONING_METHOD 2",  # nodes along the longer side
                 "DEFINE: GRIDSIZE NODE_DENSITY 3",
                 "EXECUTE: GRIDMAP",
                 "EXIT:", ""]
        rc, out, log = self.run_.run_command_file(os.path.join(self.project, "locations.kcl"), "\n".join(lines),
                                                  timeout=90)
        self.assertEqual(rc, 0, out)
        self.assertTrue(os.path.exists(grid), log)
        done = subprocess.run(["/usr/bin/python3", GRID_READER, grid], capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        out = done.stdout.split()
        ncols, nrows = int(out[0]), int(out[1])
        xmin, ymin, dx, dy = [float(v) for v in out[2:6]]
        nodes = [float(v) for v in out[6:6 + ncols * nrows]]
        self.assertEqual((ncols, nrows), (3, 3), log)
        self.assertEqual((xmin, ymin, dx, dy), (1000.0, 5000.0, 100.0, 100.0))
        for name, x, y, z in COLLARS:
            i, j = round((x - xmin) / dx), round((y - ymin) / dy)
            self.assertAlmostEqual(nodes[i * nrows + j], z, places=9, msg=name)


if __name__ == "__main__":
    unittest.main()
