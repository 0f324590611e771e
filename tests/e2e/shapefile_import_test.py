"""OV2006 converting shapefiles into 2D plots with SHAPE2VSK from a command
file. The fixtures are written by pyshp and ogr2ogr; the plots are read back
by the outside plot decoder and their vertices compared with the
coordinates GDAL's ogrinfo reads from the same shapefiles."""
import json
import os
import re
import subprocess
import sys
import unittest

from ov_run import ProgramRun

TESTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
GEOMETRY = re.compile(r"^\s+(POINT|MULTIPOINT|LINESTRING|MULTILINESTRING|POLYGON|MULTIPOLYGON)\b(?: (Z|M|ZM))? (.*)$")
NUMBER = re.compile(r"-?\d+(?:\.\d+)?(?:e[-+]?\d+)?")


def decode(plot):
    out = subprocess.run([sys.executable, os.path.join(TESTS, "plotfile", "decode_plot.py"), plot],
                         check=True, capture_output=True).stdout
    return json.loads(out)


def ogr_vertices(shp):
    """Every vertex's x and y, in file order, as ogrinfo prints them."""
    out = subprocess.run(["ogrinfo", "-al", "-q", shp], check=True, capture_output=True, text=True).stdout
    vertices = []
    for line in out.splitlines():
        m = GEOMETRY.match(line)
        if not m:
            continue
        dims = {None: 2, "Z": 3, "M": 3, "ZM": 4}[m.group(2)]
        values = [float(v) for v in NUMBER.findall(m.group(3))]
        vertices += [values[i:i + 2] for i in range(0, len(values), dims)]
    return vertices


class ShapefileImport(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.run_ = ProgramRun(os.environ["OV2006"])
        cls.folder = os.path.join(cls.run_.home, "shapes")
        os.makedirs(cls.folder)
        subprocess.run(["/usr/bin/python3", os.path.join(TESTS, "plotwindow", "shapefile_tools.py"), "make",
                        cls.folder], check=True)
        # A MultiPolygon and a 3D line through GDAL.
        with open(os.path.join(cls.folder, "ogr.geojson"), "w") as f:
            json.dump({"type": "FeatureCollection", "features": [
                {"type": "Feature", "properties": {"id": 1}, "geometry": {
                    "type": "MultiPolygon", "coordinates": [[[[0, 0], [0, 3], [3, 3], [0, 0]]],
                                                            [[[10, 10], [10, 12], [12, 12], [10, 10]]]]}}]}, f)
        subprocess.run(["ogr2ogr", "-f", "ESRI Shapefile", os.path.join(cls.folder, "ogr_polygons.shp"),
                        os.path.join(cls.folder, "ogr.geojson")], check=True, capture_output=True)
        cls.kinds = ["point", "pointz", "multipoint", "multipointz", "polyline", "polylinez", "polylinem",
                     "polygon_hole", "ogr_polygons", "empty"]
        lines = ["DEFINE: SHAPE2VSK FILL_TYPE 2", "DEFINE: SHAPE2VSK POLY_BACKGROUND White"]
        for kind in cls.kinds:
            lines += ["DEFINE: SHAPE2VSK SHP_NAME %s" % os.path.join(cls.folder, kind + ".shp"),
                      "DEFINE: SHAPE2VSK 2D_OUTPUT %s" % os.path.join(cls.folder, kind + ".vs6"),
                      "EXECUTE: SHAPE2VSK"]
        rc, out, cls.log = cls.run_.run_command_file(os.path.join(cls.folder, "run.kcl"),
                                                     "\n".join(lines + ["EXIT:", ""]))
        cls.rc, cls.out = rc, out

    @classmethod
    def tearDownClass(cls):
        cls.run_.cleanup()

    def records(self, kind):
        plot = decode(os.path.join(self.folder, kind + ".vs6"))
        self.assertIsNone(plot["error"])
        return [r for r in plot["records"] if r["type"] in (36, 41, 44)]

    def test_the_run_ends_cleanly(self):
        self.assertEqual(self.rc, 0, self.out)
        self.assertNotIn("Error", self.log)

    def test_vertices_equal_what_ogrinfo_reads(self):
        expected_types = {"point": 41, "pointz": 41, "multipoint": 41, "multipointz": 41, "polyline": 44,
                          "polylinez": 44, "polylinem": 44, "polygon_hole": 36, "ogr_polygons": 36}
        for kind, record_type in expected_types.items():
            with self.subTest(kind):
                records = self.records(kind)
                self.assertTrue(records)
                self.assertEqual({r["type"] for r in records}, {record_type})
                if record_type == 41:
                    got = [[r["fields"]["x"], r["fields"]["y"]] for r in records]
                else:
                    got = [p for r in records for p in r["blob"]]
                self.assertEqual(got, ogr_vertices(os.path.join(self.folder, kind + ".shp")))

    def test_each_ring_is_a_polyfill_with_hatching_only_on_white(self):
        for kind, rings in (("polygon_hole", 2), ("ogr_polygons", 2)):
            records = self.records(kind)
            self.assertEqual(len(records), rings)
            for r in records:
                self.assertEqual(r["fields"]["pattern"], 1)
                self.assertEqual(r["fields"]["fill"], 0)

    def test_a_polylinez_takes_the_last_z_as_its_elevation(self):
        records = self.records("polylinez")
        self.assertEqual([r["fields"]["elevation"] for r in records], [12.5])
        self.assertEqual({r["fields"]["elevation"] for r in self.records("polylinem")}, {0})

    def test_the_empty_file_writes_no_plot(self):
        self.assertFalse(os.path.exists(os.path.join(self.folder, "empty.vs6")))


if __name__ == "__main__":
    unittest.main()
