"""OV2006 running SOLID_IMPORT from a command file: an ASCII XYZG file
written here becomes a solid model file that a reader written from the
file's layout (below) reads node for node; another format writes nothing,
and a damaged file fails its command line.
EXTRACT_GRID in a command file takes no slice and says so."""
import os
import struct
import unittest

from ov_run import ProgramRun


def single(value):
    """The value narrowed to IEEE single precision, as a voxel holds it."""
    return struct.unpack("<f", struct.pack("<f", value))[0]


def long_real(value):
    """The model file's 23-character real: sign or blank, one digit, a
    point, fourteen digits, E, the exponent's sign and four digits."""
    mantissa, exponent = ("%.14E" % value).split("E")
    sign = " " if not mantissa.startswith("-") else "-"
    return "%s%sE%s%04d" % (sign, mantissa.lstrip("-"), "-" if int(exponent) < 0 else "+", abs(int(exponent)))


def read_mod(path):
    """The model file: twelve header lines (min, max, spacing, count - 1 of
    x, y and z), then one voxel a line, layer outermost, then row, then
    column, CR LF line ends. Returns the header, the counts, the voxel
    lines and voxels[(i, j, k)]."""
    with open(path, "rb") as f:
        data = f.read().decode("ascii")
    assert data.endswith("\r\n")
    lines = data[:-2].split("\r\n")
    header = [float(v) for v in lines[:12]]
    nx, ny, nz = (int(lines[3]) + 1, int(lines[7]) + 1, int(lines[11]) + 1)
    body = lines[12:]
    assert len(body) == nx * ny * nz, (len(body), nx, ny, nz)
    voxels = {}
    n = 0
    for k in range(nz):
        for j in range(ny):
            for i in range(nx):
                voxels[(i, j, k)] = single(float(body[n]))
                n += 1
    return header, (nx, ny, nz), body, voxels


class SolidImport(unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.folder = os.path.join(self.run_.home, "solids")
        os.makedirs(self.folder)

    def path(self, name):
        return os.path.join(self.folder, name)

    def run_import(self, fmt, output):
        text = "\n".join([
            "DEFINE: SOLID_IMPORT FORMAT %d" % fmt,
            "DEFINE: SOLID_IMPORT INPUT_FILE " + self.path("points.txt"),
            "DEFINE: SOLID_IMPORT OUTPUT_FILE " + output,
            "DEFINE: SOLID_IMPORT DEFAULT_G -1E27",
            "EXECUTE: SOLID_IMPORT",
            "EXIT:", ""])
        rc, out, log = self.run_.run_command_file(self.path("solids.kcl"), text, timeout=90)
        self.assertEqual(rc, 0, out)
        return log

    def write_points(self, points):
        # x 10 .. 12 by 2, y 20 .. 21 by 1, z 0 .. 5 by 5: 2 x 2 x 2 nodes.
        header = ["10", "12", "20", "21", "0", "5", "2", "1", "5"]
        with open(self.path("points.txt"), "w", newline="") as f:
            f.write("\n".join(header + ["%r %r %r %r" % p for p in points]) + "\n")

    def test_import_gives_every_node_in_the_files_order(self):
        # Every node but (1, 1, 1) gets a point, its value 100 k + 10 j + i;
        # node (0, 0, 0) holds 0.1; (1, 1, 1) keeps the null.
        points = []
        for k in range(2):
            for j in range(2):
                for i in range(2):
                    if (i, j, k) != (1, 1, 1):
                        points.append((10 + 2 * i + 0.3, 20 + j - 0.2, 5 * k + 1.0, 100 * k + 10 * j + i))
        points[0] = (10.0, 20.0, 0.0, 0.1)
        self.write_points(points)
        out = self.path("model.mod")
        self.run_import(1, out)
        header, counts, body, voxels = read_mod(out)
        self.assertEqual(counts, (2, 2, 2))
        self.assertEqual(header, [10, 12, 2, 1, 20, 21, 1, 1, 0, 5, 5, 1])
        for k in range(2):
            for j in range(2):
                for i in range(2):
                    if (i, j, k) == (0, 0, 0):
                        self.assertEqual(voxels[(i, j, k)], single(0.1))
                    elif (i, j, k) == (1, 1, 1):
                        self.assertEqual(voxels[(i, j, k)], single(-1e27))
                    else:
                        self.assertEqual(voxels[(i, j, k)], 100 * k + 10 * j + i, (i, j, k))
        # The number forms: 0.1 widened from single precision, the null as
        # single, and the column fastest in the file.
        self.assertEqual(body[0], " 1.00000001490116E-0001")
        self.assertEqual(body[7], "-9.99999988484155E+0026")
        self.assertEqual(body[1], long_real(1))
        self.assertEqual(body[2], long_real(10))
        self.assertEqual(body[4], long_real(100))

    def test_extract_grid_takes_no_slice_in_batch_mode(self):
        # A 2 x 2 x 2 model written here; in a command file the slice picker
        # cannot be answered, so EXTRACT_GRID says so, writes no grid and
        # fails its line: the /HIDE run ends by itself with status 1.
        model = self.path("cube.mod")
        header = [10, 12, 2, 1, 20, 21, 1, 1, 0, 5, 5, 1]
        lines = [str(v) if n % 4 == 3 else long_real(v) for n, v in enumerate(header)]
        lines += [long_real(v) for v in range(8)]
        with open(model, "w", newline="") as f:
            f.write("\r\n".join(lines) + "\r\n")
        grid = self.path("slice.grd")
        text = "\n".join([
            "DEFINE: EXTRACT_GRID_FROM_SOLID INPUT_FILE " + model,
            "DEFINE: EXTRACT_GRID_FROM_SOLID OUTPUT_FILE " + grid,
            "DEFINE: EXTRACT_GRID_FROM_SOLID 2D_MAP F",
            "DEFINE: SLICE ORIENTATION 1",
            "EXECUTE: EXTRACT_GRID",
            "EXIT:", ""])
        path = self.path("extract.kcl")
        with open(path, "w", newline="") as f:
            f.write(text.replace("\n", "\r\n"))
        self.run_.start(path, "/HIDE")
        rc, out = self.run_.wait_for_exit(90)
        self.assertEqual(rc, 1, out)
        with open(os.path.join(self.run_.user_folder, "OV2006_Log.txt"), encoding="utf-8", errors="replace") as f:
            log = f.read()
        self.assertIn("ERROR: EXTRACT_GRID: the command needs a window to pick its slice of " + model +
                      "; a command file cannot pick it.", log)
        self.assertIn("EXECUTE: EXTRACT_GRID in line 5 failed.", log)
        self.assertFalse(os.path.exists(grid))

    def test_a_damaged_file_fails_its_line_and_a_hidden_run_ends_with_status_1(self):
        # The third value of the first point is no number: the import names
        # the file and its line, writes no model and fails its command line.
        self.write_points([(10.0, 20.0, 0.0, 1.0)])
        with open(self.path("points.txt"), "a", newline="") as f:
            f.write("11.0 20.0 zero 2.0\n")
        out = self.path("damaged.mod")
        text = "\r\n".join([
            "DEFINE: SOLID_IMPORT FORMAT 1",
            "DEFINE: SOLID_IMPORT INPUT_FILE " + self.path("points.txt"),
            "DEFINE: SOLID_IMPORT OUTPUT_FILE " + out,
            "DEFINE: SOLID_IMPORT DEFAULT_G -1E27",
            "EXECUTE: SOLID_IMPORT",
            "EXIT:", ""])
        path = self.path("damaged.kcl")
        with open(path, "w", newline="") as f:
            f.write(text)
        self.run_.start(path, "/HIDE")
        rc, out_text = self.run_.wait_for_exit(90)
        self.assertEqual(rc, 1, out_text)
        with open(os.path.join(self.run_.user_folder, "OV2006_Log.txt"), encoding="utf-8", errors="replace") as f:
            log = f.read()
        self.assertIn('ERROR: Line 11 of ASCII XYZG file "%s" is not a number: "zero". -  Error importing a solid '
                      'model, check the file format.' % self.path("points.txt"), log)
        self.assertIn("EXECUTE: SOLID_IMPORT in line 5 failed.", log)
        self.assertFalse(os.path.exists(out))

    def test_other_formats_write_nothing(self):
        self.write_points([(10.0, 20.0, 0.0, 1.0)])
        out = self.path("none.mod")
        self.run_import(2, out)
        self.assertFalse(os.path.exists(out))


if __name__ == "__main__":
    unittest.main()
