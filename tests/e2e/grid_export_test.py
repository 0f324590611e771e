"""OV2006 running exchange.kcl /HIDE: GRID_EXPORT of a 3 x 4 grid with two
null nodes to every format, each output read by an outside reader.
gdalinfo -stats and gdal_translate -of XYZ read the ESRI, Surfer ASCII,
Surfer 6, Surfer 7 and GXF files, and every node agrees with the grid
(nulls as nodata); python3-ezdxf reads the DXF mesh with and without its
skirt; struct reads the terrain model and the VistaPro file; the text
formats are parsed here. SOLID_EXPORT writes a Slicer Dicer file that
numpy reads back voxel for voxel."""
import json
import os
import struct
import subprocess
import unittest

from grid_map_test import long_real, write_grid
from ov_run import ProgramRun

NULL = -1e27
NCOLS, NROWS, XMIN, YMIN, SPACING = 3, 4, 1000.0, 2000.0, 10.0
NULL_NODES = {(0, 3), (2, 1)}


def node(i, j):
    return NULL if (i, j) in NULL_NODES else 10 * i + j + 0.5


def gdal(*args):
    done = subprocess.run(list(args), capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise AssertionError("%s: %s" % (args, done.stderr))
    return done.stdout


class GridExportRun(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.run_ = ProgramRun(os.environ["OV2006"])
        cls.folder = os.path.join(cls.run_.home, "exchange")
        os.makedirs(cls.folder)
        cls.grid = cls.path("nodes.grd")
        write_grid(cls.grid, XMIN, YMIN, SPACING, [[node(i, j) for j in range(NROWS)] for i in range(NCOLS)])
        # A 3 x 2 x 2 model: voxel (i, j, k) = 100 k + 10 j + i, (2, 1, 1) null.
        cls.model = cls.path("cube.mod")
        header = [0, 20, 10, 2, 0, 10, 10, 1, -5, -4, 1, 1]
        lines = [str(v) if n % 4 == 3 else long_real(v) for n, v in enumerate(header)]
        lines += [long_real(cls.voxel(i, j, k)) for k in range(2) for j in range(2) for i in range(3)]
        with open(cls.model, "w", newline="") as f:
            f.write("\r\n".join(lines) + "\r\n")

        cls.outputs = {code: cls.path("grid.%d" % code) for code in (3, 4, 11, 12, 16, 20, 21, 24, 25, 26, 29, 37)}
        text = ["PROJECT: " + cls.folder, "DEFINE: GENERAL 2D_DISPLAY F", "DEFINE: GENERAL 3D_DISPLAY F",
                "DEFINE: GRID_EXPORT INPUT_FILE " + cls.grid, "DEFINE: GRID_EXPORT DELIMITER 44",
                "DEFINE: GRID_EXPORT XY_DECIMALS 3", "DEFINE: GRID_EXPORT Z_DECIMALS 3",
                "DEFINE: GRID_EXPORT ASCII_HEADER T", "DEFINE: GRID_EXPORT DXF_LAYER 5",
                "DEFINE: GRID_EXPORT DXF_COLOR 2", "DEFINE: GRID_EXPORT DXF_RESCALE F",
                "DEFINE: GRID_EXPORT DXF_SKIRT F", "DEFINE: GRID_EXPORT DXF_AUTOSKIRT F",
                "DEFINE: GRID_EXPORT DXF_SKIRT_ELEVATION -50"]
        for code, output in cls.outputs.items():
            text += ["DEFINE: GRID_EXPORT FORMAT %d" % code, "DEFINE: GRID_EXPORT OUTPUT_FILE " + output,
                     "EXECUTE: GRID_EXPORT"]
        cls.skirted = cls.path("skirt.dxf")
        text += ["DEFINE: GRID_EXPORT FORMAT 11", "DEFINE: GRID_EXPORT DXF_SKIRT T",
                 "DEFINE: GRID_EXPORT OUTPUT_FILE " + cls.skirted, "EXECUTE: GRID_EXPORT"]
        cls.slicer = cls.path("cube.raw")
        text += ["DEFINE: SOLID_EXPORT SOLID_NAME " + cls.model, "DEFINE: SOLID_EXPORT OUTPUT_NAME " + cls.slicer,
                 "DEFINE: SOLID_EXPORT OUTPUT_FORMAT 3", "DEFINE: SOLID_EXPORT SLICER_FILTER F",
                 "DEFINE: SOLID_EXPORT EXECUTE_SLICER F", "DEFINE: SOLID_EXPORT SLICER_VARIABLE_NAME Grade",
                 "EXECUTE: SOLID_EXPORT", "EXIT:", ""]
        cls.rc, cls.out, cls.log = cls.run_.run_command_file(cls.path("exchange.kcl"), "\n".join(text), timeout=120)

    @classmethod
    def tearDownClass(cls):
        cls.run_.cleanup()

    @classmethod
    def path(cls, name):
        return os.path.join(cls.folder, name)

    @staticmethod
    def voxel(i, j, k):
        return NULL if (i, j, k) == (2, 1, 1) else 100 * k + 10 * j + i

    def test_run_ends_cleanly(self):
        self.assertEqual(self.rc, 0, self.out)
        self.assertNotIn("ERROR:", self.log)

    def check_gdal_nodes(self, code, driver):
        path = self.outputs[code]
        info = json.loads(gdal("gdalinfo", "-stats", "-json", path))
        self.assertEqual(info["driverShortName"], driver)
        self.assertEqual(info["size"], [NCOLS, NROWS])
        band = info["bands"][0]
        defined = [node(i, j) for i in range(NCOLS) for j in range(NROWS) if (i, j) not in NULL_NODES]
        self.assertAlmostEqual(band["minimum"], min(defined), places=4)
        self.assertAlmostEqual(band["maximum"], max(defined), places=4)
        nodata = band.get("noDataValue")
        xyz = gdal("gdal_translate", "-q", "-of", "XYZ", path, "/vsistdout/")
        seen = set()
        for line in xyz.split("\n"):
            if not line.strip():
                continue
            x, y, z = (float(v) for v in line.split())
            i, j = round((x - XMIN) / SPACING), round((y - YMIN) / SPACING)
            self.assertAlmostEqual(x, XMIN + i * SPACING, places=6)
            self.assertAlmostEqual(y, YMIN + j * SPACING, places=6)
            if (i, j) in NULL_NODES:
                self.assertIsNotNone(nodata)
                self.assertAlmostEqual(z / nodata, 1.0, places=5, msg=(driver, i, j))
            else:
                self.assertAlmostEqual(z / node(i, j), 1.0, places=5, msg=(driver, i, j))
            seen.add((i, j))
        self.assertEqual(len(seen), NCOLS * NROWS)

    def test_gdal_reads_esri_and_the_surfer_grids(self):
        for code, driver in ((37, "AAIGrid"), (26, "GSAG"), (24, "GSBG"), (25, "GS7BG")):
            with self.subTest(driver=driver):
                self.check_gdal_nodes(code, driver)

    def test_gxf_header_by_gdal_and_nodes_by_sense(self):
        # GDAL's GXF driver takes the header (#POINTS across, #ROWS down)
        # but reads no data of a negative #SENSE ("vertically organized
        # images"), so the nodes are read here by the GXF rules: #SENSE -1
        # puts the first point at the lower left and runs each GXF row up
        # the y axis, so GXF row r is grid column r.
        info = json.loads(gdal("gdalinfo", "-json", self.outputs[16]))
        self.assertEqual(info["driverShortName"], "GXF")
        self.assertEqual(info["size"], [NROWS, NCOLS])
        with open(self.outputs[16], "rb") as f:
            lines = f.read().decode("ascii").split("\r\n")
        keywords = {lines[k]: lines[k + 1] for k in range(0, 16, 2)}
        self.assertEqual(keywords["#SENSE"], "-1")
        self.assertEqual((int(keywords["#POINTS"]), int(keywords["#ROWS"])), (NROWS, NCOLS))
        self.assertEqual(float(keywords["#XORIGIN"]), XMIN)
        self.assertEqual(float(keywords["#YORIGIN"]), YMIN)
        self.assertEqual(lines[16], "#GRID")
        self.assertTrue(all(len(line) < 80 for line in lines))
        values = [float(v) for line in lines[17:] for v in line.split()]
        # No #DUMMY line: the nulls stay the grid file's -1e27.
        self.assertEqual(values, [node(i, j) for i in range(NCOLS) for j in range(NROWS)])

    def mesh(self, path):
        import ezdxf
        doc = ezdxf.readfile(path)
        meshes = [e for e in doc.modelspace() if e.dxftype() == "POLYLINE"]
        self.assertEqual(len(meshes), 1)
        mesh = meshes[0]
        self.assertTrue(mesh.is_poly_face_mesh is False and mesh.is_polygon_mesh)
        self.assertEqual(mesh.dxf.layer, "5")
        self.assertEqual(mesh.dxf.color, 2)
        return mesh.dxf.m_count, mesh.dxf.n_count, [tuple(v.dxf.location) for v in mesh.vertices]

    def test_ezdxf_reads_the_mesh_without_and_with_skirt(self):
        m, n, vertices = self.mesh(self.outputs[11])
        self.assertEqual((m, n), (NROWS, NCOLS))
        want = [(XMIN + i * SPACING, YMIN + j * SPACING, node(i, j)) for j in range(NROWS) for i in range(NCOLS)]
        self.assertEqual(len(vertices), len(want))
        for got, expected in zip(vertices, want):
            for a, b in zip(got, expected):
                self.assertAlmostEqual(a, b, delta=abs(b) * 1e-12)

        m, n, vertices = self.mesh(self.skirted)
        self.assertEqual((m, n), (NROWS + 2, NCOLS + 2))
        self.assertEqual(len(vertices), (NROWS + 2) * (NCOLS + 2))
        for r in range(-1, NROWS + 1):
            for c in range(-1, NCOLS + 1):
                x, y, z = vertices[(r + 1) * (NCOLS + 2) + c + 1]
                i, j = min(max(c, 0), NCOLS - 1), min(max(r, 0), NROWS - 1)
                skirt = r in (-1, NROWS) or c in (-1, NCOLS)
                self.assertEqual((x, y), (XMIN + i * SPACING, YMIN + j * SPACING))
                want = -50 if skirt else node(i, j)
                self.assertAlmostEqual(z, want, delta=abs(want) * 1e-12)

    def test_struct_reads_the_terrain_model_and_vistapro(self):
        with open(self.outputs[21], "rb") as f:
            data = f.read()
        head = struct.unpack_from("<h4dhh2d", data)
        zmin, zmax = min(node(i, j) for i in range(NCOLS) for j in range(NROWS) if (i, j) not in NULL_NODES), \
            max(node(i, j) for i in range(NCOLS) for j in range(NROWS) if (i, j) not in NULL_NODES)
        self.assertEqual(head, (1, XMIN, YMIN, SPACING, SPACING, NCOLS, NROWS, zmin, zmax))
        self.assertEqual(len(data), 54 + 2 * NCOLS * NROWS)
        scaled = struct.unpack_from("<%dH" % (NCOLS * NROWS), data, 54)
        for i in range(NCOLS):
            for j in range(NROWS):
                z = node(i, j)
                want = 0 if z == NULL else round((z - zmin) / (zmax - zmin) * 60000)
                self.assertEqual(scaled[i * NROWS + j], want, (i, j))
        self.assertIn(60000, scaled)

        with open(self.outputs[29], "rb") as f:
            heights = struct.unpack("<%dh" % (NCOLS * NROWS), f.read())
        for j in range(NROWS):
            for i in range(NCOLS):
                z = node(i, j)
                self.assertEqual(heights[j * NCOLS + i], 0 if z == NULL else round(z), (i, j))

    def test_text_formats(self):
        def lines(code):
            with open(self.outputs[code], "rb") as f:
                data = f.read().decode("ascii")
            self.assertTrue(data.endswith("\r\n"))
            return data[:-2].split("\r\n")

        matrix = lines(3)
        self.assertEqual(len(matrix), NROWS)
        for r, line in enumerate(matrix):
            self.assertTrue(line.endswith(","))
            values = [float(v) for v in line[:-1].split(",")]
            self.assertEqual(values, [node(i, NROWS - 1 - r) for i in range(NCOLS)])
        xyz = lines(4)
        self.assertEqual(xyz[0], "1000.000000 <--- Minimum X coordinate.")
        self.assertEqual(len(xyz), 6 + NCOLS * NROWS)
        enz = lines(12)
        for k, (a, b) in enumerate(zip(xyz[6:], enz)):
            i, j = divmod(k, NROWS)
            want = (XMIN + i * SPACING, YMIN + j * SPACING, node(i, j))
            self.assertEqual(tuple(float(v) for v in a.split(",")), want)
            self.assertEqual(tuple(float(v) for v in b.split(",")), want)
        ov7 = lines(20)
        self.assertEqual(ov7[:2] + ov7[6:8], ["O7", "0", "3", "4"])
        self.assertEqual([float(v) for v in ov7[8:]], [node(i, j) for i in range(NCOLS) for j in range(NROWS)])

    def test_numpy_reads_the_slicer_file(self):
        import numpy
        values = numpy.fromfile(self.slicer, dtype="<f4")
        self.assertEqual(os.path.getsize(self.slicer), 4 * 3 * 2 * 2)
        cube = values.reshape(2, 2, 3)  # layer, row, column
        for k in range(2):
            for j in range(2):
                for i in range(3):
                    v = self.voxel(i, j, k)
                    self.assertEqual(cube[k, j, i], 0 if v == NULL else v, (i, j, k))
        with open(self.path("SlicrMDF.GM"), "rb") as f:
            meta = f.read().decode("ascii").split("\r\n")
        self.assertEqual(meta[2:4], ['"Grade"', '"float"'])
        self.assertEqual(meta[4], "0.000000 111.000000")
        self.assertEqual(meta[6:9], ['"Z" 2 0 0', '"Y" 2 0 0', '"X" 3 0 0'])


if __name__ == "__main__":
    unittest.main()
