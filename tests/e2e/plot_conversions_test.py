"""OV2006 converting 2D plots from a command file: VSK2DXF read back by
GDAL's ogrinfo and audited by python3-ezdxf, RESCALE_2D, CLIP compared
with ogr2ogr -clipsrc, DXFIMPORT of ezdxf drawings and of our own
export, and APPEND_2D of two rescaled plots into a third file and into
the host, read back by decode_plot.py; a damaged DXF, shapefile and plot
each fail their line."""
import json
import os
import re
import shutil
import subprocess
import sys
import unittest

from ov_run import CommandFileLog, ProgramRun

TESTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
FIXTURE = os.path.join(TESTS, "..", "fuzz", "corpus", "plotfile", "several_kinds.vs6")
# Debian's own interpreter, which python3-ezdxf serves.
SYSTEM_PYTHON = "/usr/bin/python3"


def decode(plot):
    out = subprocess.run([sys.executable, os.path.join(TESTS, "plotfile", "decode_plot.py"), plot],
                         check=True, capture_output=True).stdout
    return json.loads(out)


def records(plot, kind):
    return [r for r in decode(plot)["records"] if r["type"] == kind]


def ogr_lines(dxf):
    """The line strings ogrinfo reads, with their Layer field."""
    done = subprocess.run(["ogrinfo", "-al", "-q", dxf], capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stdout + done.stderr
    found, layer = [], None
    for line in done.stdout.splitlines():
        m = re.match(r"\s*Layer \(String\) = (.*)", line)
        if m:
            layer = m.group(1)
        m = re.match(r"\s*LINESTRING (?:Z )?\((.*)\)", line)
        if m:
            pts = [tuple(float(v) for v in p.split()[:2]) for p in m.group(1).split(",")]
            found.append((layer, pts))
    return found


def ezdxf_check(dxf):
    out = subprocess.run([SYSTEM_PYTHON, os.path.join(TESTS, "plotwindow", "dxf_check.py"), dxf],
                         check=True, capture_output=True).stdout
    return json.loads(out)


class PlotConversions(unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.folder = os.path.join(self.run_.home, "plots")
        os.makedirs(self.folder)

    def path(self, name):
        return os.path.join(self.folder, name)

    def run_commands(self, lines):
        log = os.path.join(self.run_.user_folder, "OV2006_Log.txt")
        if os.path.exists(log):
            os.remove(log)
        rc, out, body = self.run_.run_command_file(self.path("run.kcl"), "\n".join(lines + ["EXIT:", ""]),
                                                   timeout=90)
        self.assertEqual(rc, 0, out)
        return body

    def test_dxf_export_in_every_layer_mode_with_and_without_rescaling(self):
        lines = ["DEFINE: VSK2DXF INPUT_FILE %s" % FIXTURE,
                 "DEFINE: VSK2DXF HORIZONTAL_SCALE 2", "DEFINE: VSK2DXF VERTICAL_SCALE 4",
                 "DEFINE: VSK2DXF X_ORIGIN 100", "DEFINE: VSK2DXF Y_ORIGIN 200"]
        runs = []
        for mode in (0, 1, 2):
            for rescale in (0, 1):
                out = self.path("export_%d_%d.dxf" % (mode, rescale))
                runs.append((mode, rescale, out))
                lines += ["DEFINE: VSK2DXF SEPARATE_LAYERS %d" % mode, "DEFINE: VSK2DXF RESCALE %d" % rescale,
                          "DEFINE: VSK2DXF OUTPUT_FILE %s" % out, "EXECUTE: VSK2DXF"]
        self.run_commands(lines)
        plot_lines = [[tuple(p) for p in r["blob"]] for r in records(FIXTURE, 44)]
        plot_lines += [[(r["fields"]["x1"], r["fields"]["y1"]), (r["fields"]["x2"], r["fields"]["y2"])]
                       for r in records(FIXTURE, 43)]
        for mode, rescale, out in runs:
            with self.subTest(mode=mode, rescale=rescale):
                check = ezdxf_check(out)
                self.assertEqual(check["errors"], [])
                found = ogr_lines(out)
                self.assertTrue(found)
                expected_layer = {0: "PLOT", 2: "Default"}.get(mode)
                for layer, _ in found:
                    if expected_layer:
                        self.assertEqual(layer, expected_layer)
                    else:
                        self.assertTrue(layer.startswith("OV-"), layer)

                def mapped(p):
                    return (p[0] / 2 + 100, p[1] / 4 + 200) if rescale else p
                geometries = [pts for _, pts in found]
                for line in plot_lines:
                    want = [mapped(p) for p in line]
                    self.assertTrue(any(len(g) == len(want) and all(
                        abs(a[0] - b[0]) < 1e-9 and abs(a[1] - b[1]) < 1e-9 for a, b in zip(g, want))
                        for g in geometries), (want, geometries))

    def test_import_rescale_clip_and_round_trip(self):
        # A drawing of every entity kind from ezdxf, and a zigzag that
        # leaves and re-enters the clip rectangle 0..100 x 0..100.
        fixture = self.path("ezdxf.dxf")
        subprocess.run([SYSTEM_PYTHON, os.path.join(TESTS, "plotwindow", "make_dxf_fixture.py"), fixture, "R2000"],
                       check=True)
        zigzag = [(10, 10), (150, 40), (50, 60), (-30, 80), (-20, 120), (60, 90)]
        with open(self.path("zigzag.dxf"), "w") as f:
            f.write("0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n90\n%d\n70\n0\n" % len(zigzag))
            for x, y in zigzag:
                f.write("10\n%r\n20\n%r\n" % (float(x), float(y)))
            # The export's filled circle: two bulged vertices as wide as the radius.
            f.write("0\nPOLYLINE\n66\n1\n70\n1\n40\n8.0\n41\n8.0\n"
                    "0\nVERTEX\n10\n36.0\n20\n50.0\n42\n1.0\n0\nVERTEX\n10\n44.0\n20\n50.0\n42\n1.0\n0\nSEQEND\n")
            f.write("0\nENDSEC\n0\nEOF\n")
        self.run_commands([
            "DEFINE: DXF_IMPORT SHOW_WARNINGS 0",
            "DEFINE: DXF_IMPORT FILE_NAME %s" % fixture, "DEFINE: DXF_IMPORT VSK_FILE %s" % self.path("ezdxf.vs6"),
            "EXECUTE: DXFIMPORT",
            "DEFINE: DXF_IMPORT FILE_NAME %s" % self.path("zigzag.dxf"),
            "DEFINE: DXF_IMPORT VSK_FILE %s" % self.path("zigzag.vs6"),
            "EXECUTE: DXFIMPORT",
            "DEFINE: CLIP INPUT_FILE %s" % self.path("zigzag.vs6"),
            "DEFINE: CLIP OUTPUT_FILE %s" % self.path("clipped.vs6"),
            "DEFINE: RECTANGLE_DIMENSIONS X_MIN 0", "DEFINE: RECTANGLE_DIMENSIONS Y_MIN 0",
            "DEFINE: RECTANGLE_DIMENSIONS X_MAX 100", "DEFINE: RECTANGLE_DIMENSIONS Y_MAX 100",
            "EXECUTE: CLIP",
            "DEFINE: RESCALE_2D INPUT_FILE %s" % self.path("zigzag.vs6"),
            "DEFINE: RESCALE_2D OUTPUT_FILE %s" % self.path("scaled.vs6"),
            "DEFINE: RESCALE_2D SCALE_BASED 1", "DEFINE: RESCALE_2D X_ORIGIN 1000",
            "DEFINE: RESCALE_2D X_SCALER 2", "DEFINE: RESCALE_2D Y_ORIGIN 0", "DEFINE: RESCALE_2D Y_SCALER 1",
            "EXECUTE: RESCALE_2D",
            "DEFINE: RESCALE_2D OUTPUT_FILE %s" % self.path("boxed.vs6"),
            "DEFINE: RESCALE_2D SCALE_BASED 0",
            "EXECUTE: RESCALE_2D",
            "DEFINE: VSK2DXF INPUT_FILE %s" % self.path("zigzag.vs6"),
            "DEFINE: VSK2DXF OUTPUT_FILE %s" % self.path("again.dxf"),
            "DEFINE: VSK2DXF RESCALE 0",
            "EXECUTE: VSK2DXF",
            "DEFINE: DXF_IMPORT FILE_NAME %s" % self.path("again.dxf"),
            "DEFINE: DXF_IMPORT VSK_FILE %s" % self.path("again.vs6"),
            "EXECUTE: DXFIMPORT",
        ])
        # Every entity kind of the ezdxf drawing arrived.
        kinds = [r["type"] for r in decode(self.path("ezdxf.vs6"))["records"]]
        for kind, name in ((43, "line"), (38, "circle"), (35, "quad"), (44, "polyline"), (37, "text")):
            self.assertIn(kind, kinds, name)

        # CLIP against ogr2ogr -clipsrc on the same line.
        with open(self.path("zigzag.geojson"), "w") as f:
            json.dump({"type": "FeatureCollection", "features": [{"type": "Feature", "properties": {}, "geometry": {
                "type": "LineString", "coordinates": [list(p) for p in zigzag]}}]}, f)
        subprocess.run(["ogr2ogr", "-f", "GeoJSON", self.path("ogr_clip.geojson"), self.path("zigzag.geojson"),
                        "-clipsrc", "0", "0", "100", "100"], check=True, capture_output=True)
        with open(self.path("ogr_clip.geojson")) as f:
            ogr = []
            for feature in json.load(f)["features"]:
                g = feature["geometry"]
                parts = g["coordinates"] if g["type"] == "MultiLineString" else [g["coordinates"]]
                ogr += [[tuple(p[:2]) for p in part] for part in parts]
        ours = [[tuple(p) for p in r["blob"]] for r in records(self.path("clipped.vs6"), 44)]
        self.assertGreaterEqual(len(ogr), 2, "the zigzag leaves and re-enters")
        self.assertEqual(len(ours), len(ogr))

        def same(a, b):
            return len(a) == len(b) and all(abs(p[0] - q[0]) < 1e-9 and abs(p[1] - q[1]) < 1e-9 for p, q in zip(a, b))
        for piece in ogr:
            self.assertTrue(any(same(piece, o) or same(piece[::-1], o) for o in ours), (piece, ours))

        # RESCALE_2D by scale and into the rectangle (0..100 x 0..100).
        scaled = records(self.path("scaled.vs6"), 44)[0]["blob"]
        self.assertEqual(scaled[0], [(10 - -30) * 2 + 1000, 10 - 10])
        boxed = records(self.path("boxed.vs6"), 44)[0]["blob"]
        # The plot's extents, x -30..150 and y 10..120, fill the rectangle.
        self.assertAlmostEqual(boxed[1][0], 100, places=9)
        self.assertAlmostEqual(boxed[1][1], (40 - 10) * 100 / 110, places=9)
        self.assertAlmostEqual(boxed[3][0], 0, places=9)

        # Our own export comes back, filled circle and all.
        circles = records(self.path("again.vs6"), 38)
        self.assertEqual(len(circles), 1)
        self.assertEqual(circles[0]["fields"]["filled"], 1)
        self.assertAlmostEqual(circles[0]["fields"]["radius"], 8)
        self.assertEqual([r["blob"] for r in records(self.path("again.vs6"), 44)],
                         [r["blob"] for r in records(self.path("zigzag.vs6"), 44)])

    def test_append_puts_the_parasite_after_the_host(self):
        host, parasite, joined = self.path("host.vs6"), self.path("parasite.vs6"), self.path("joined.vs6")
        lines = ["DEFINE: GENERAL 2D_DISPLAY no"]
        for out, scaler in ((host, 1), (parasite, 3)):
            lines += ["DEFINE: RESCALE_2D INPUT_FILE " + FIXTURE, "DEFINE: RESCALE_2D OUTPUT_FILE " + out,
                      "DEFINE: RESCALE_2D SCALE_BASED 1", "DEFINE: RESCALE_2D X_ORIGIN 0",
                      "DEFINE: RESCALE_2D X_SCALER %d" % scaler, "DEFINE: RESCALE_2D Y_ORIGIN 0",
                      "DEFINE: RESCALE_2D Y_SCALER 1", "EXECUTE: RESCALE_2D"]
        self.run_commands(lines)

        # The drawing records, without signature, extents and end.
        def drawing(plot):
            return [(r["type"], r["fields"]) for r in decode(plot)["records"] if r["type"] not in (0, 11, 999)]

        host_records, parasite_records = drawing(host), drawing(parasite)
        self.assertTrue(host_records)
        self.assertNotEqual(host_records, parasite_records)
        # An older output, which the copy of the host replaces.
        shutil.copyfile(parasite, joined)
        for output in (joined, host):
            log = self.run_commands(["DEFINE: GENERAL 2D_DISPLAY no", "DEFINE: APPEND_2D HOST " + host,
                                     "DEFINE: APPEND_2D PARASITE " + parasite, "DEFINE: APPEND_2D OUTPUT " + output,
                                     "EXECUTE: APPEND_2D"])
            self.assertNotIn("ERROR", log)
            self.assertEqual(drawing(output), host_records + parasite_records)
            if output == joined:
                self.assertEqual(drawing(host), host_records, "the host is left alone")
        self.assertEqual(drawing(parasite), parasite_records)


class DamagedConversionInputs(CommandFileLog, unittest.TestCase):
    """A DXF, a shapefile and a plot that cannot be read each fail their
    line with the file named, the lines after them still run, and the /HIDE
    run ends with status 1."""

    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.log = os.path.join(self.run_.user_folder, "OV2006_Log.txt")
        self.folder = os.path.join(self.run_.home, "damaged")
        os.makedirs(self.folder)

    def path(self, name):
        return os.path.join(self.folder, name)

    def test_each_damaged_input_fails_its_line(self):
        dxf = self.path("cut.dxf")
        # The ENTITIES section runs to the end of the file (8 lines).
        with open(dxf, "w", newline="") as f:
            f.write("0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nPOINT\r\n10\r\n1.0\r\n")
        shp = self.path("cut.shp")
        with open(shp, "wb") as f:
            f.write(b"\x00\x00\x27\x0a" + b"\x00" * 36)  # 40 of the header's 100 bytes
        plot = self.path("text.vs6")
        with open(plot, "w") as f:
            f.write("This is no plot.\n")
        good = self.path("good.dxf")
        with open(good, "w", newline="") as f:
            f.write("0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nLINE\r\n10\r\n0.0\r\n20\r\n0.0\r\n"
                    "11\r\n5.0\r\n21\r\n5.0\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n")
        lines = ["DEFINE: GENERAL 2D_DISPLAY no", "DEFINE: GENERAL 3D_DISPLAY no",
                 "DEFINE: DXF_IMPORT SHOW_WARNINGS 0",
                 "DEFINE: DXF_IMPORT FILE_NAME " + dxf, "DEFINE: DXF_IMPORT VSK_FILE " + self.path("cut.vs6"),
                 "EXECUTE: DXFIMPORT",
                 "DEFINE: SHAPE2VSK SHP_NAME " + shp, "DEFINE: SHAPE2VSK 2D_OUTPUT " + self.path("shape.vs6"),
                 "EXECUTE: SHAPE2VSK",
                 "DEFINE: VSD_TO_VS3D INPUT_FILE " + plot, "DEFINE: GENERAL 3D_OUTPUT " + self.path("text.xml"),
                 "EXECUTE: VS2D_VS3D",
                 "DEFINE: DXF_IMPORT FILE_NAME " + good, "DEFINE: DXF_IMPORT VSK_FILE " + self.path("good.vs6"),
                 "EXECUTE: DXFIMPORT"]
        kcl = self.path("run.kcl")
        with open(kcl, "w", newline="") as f:
            f.write("\r\n".join(lines + ["EXIT:", ""]))
        self.run_.start(kcl, "/HIDE")
        rc, out = self.run_.wait_for_exit(90)
        self.assertEqual(rc, 1, out)
        log = self.log_lines()

        def failed(index):
            return "<<KCL>>%s in line %d failed." % (lines[index], index + 1)

        dxf_line = lines.index("EXECUTE: DXFIMPORT")
        self.assertIn(failed(dxf_line), log)
        self.assertTrue([l for l in log if dxf in l and "line 8" in l], log)
        self.assertIn(failed(lines.index("EXECUTE: SHAPE2VSK")), log)
        self.assertTrue([l for l in log if shp in l and "shorter than its header" in l], log)
        self.assertIn(failed(lines.index("EXECUTE: VS2D_VS3D")), log)
        self.assertTrue([l for l in log if plot in l and l.startswith("ERROR:")], log)
        # The good line after them ran, and did not fail.
        self.assertEqual(len(records(self.path("good.vs6"), 43)), 1)
        self.assertNotIn(failed(len(lines) - 1), log)

if __name__ == "__main__":
    unittest.main()
