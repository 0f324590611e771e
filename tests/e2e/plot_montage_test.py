"""OV2006 assembling plots and scenes from a command file: MONTAGE read
back by the independent plot decoder, MONTAGE_3D checked by xmllint and
Python's XML parser, APPEND_RASTER with the raster first and last,
BITMAP_2_VSK from a datasheet with lettered coordinates, and VS2D_VS3D
floating at one elevation."""
import json
import os
import struct
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ET
import zlib

from ov_run import ProgramRun, decimal_point

TESTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
FIXTURE = os.path.join(TESTS, "..", "fuzz", "corpus", "plotfile", "several_kinds.vs6")
RASTER, POLYLINE = 42, 44


def decode(plot):
    out = subprocess.run([sys.executable, os.path.join(TESTS, "plotfile", "decode_plot.py"), plot],
                         check=True, capture_output=True).stdout
    return json.loads(out)["records"]


def png(path):
    """A 2 x 2 red picture."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    rows = b"".join(b"\x00" + b"\xff\x00\x00" * 2 for _ in range(2))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 2, 2, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def scene(path, legend, group):
    legends = ["   <LEGENDS/>"] if legend is None else [
        "   <LEGENDS>", "      <LEGEND Enabled=\"y\">", "         <NAME>%s</NAME>" % legend,
        "      </LEGEND>", "</LEGENDS>"]
    lines = ["<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "<V3D>"] + legends + [
        "   <GROUP>", "      <GROUP Name=\"%s\" Enabled=\"y\">" % group, "      </GROUP>", "   </GROUP>", "</V3D>"]
    with open(path, "w", newline="") as f:
        f.write("\r\n".join(lines) + "\r\n")


class PlotMontage(unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.folder = os.path.join(self.run_.home, "montage")
        os.makedirs(self.folder)

    def path(self, name):
        return os.path.join(self.folder, name)

    def datasheet(self, name, rows):
        with open(self.path(name), "w", newline="") as f:
            f.write("\r\n".join("\t".join(r) for r in rows) + "\r\n")
        return self.path(name)

    def run_commands(self, lines):
        log = os.path.join(self.run_.user_folder, "OV2006_Log.txt")
        if os.path.exists(log):
            os.remove(log)
        head = ["PROJECT: " + self.folder, "DEFINE: GENERAL 2D_DISPLAY F", "DEFINE: GENERAL 3D_DISPLAY F"]
        rc, out, body = self.run_.run_command_file(self.path("run.kcl"), "\n".join(head + lines + ["EXIT:", ""]),
                                                   timeout=90)
        self.assertEqual(rc, 0, out)
        return body

    def test_montage_scene_montage_rasters_and_scene(self):
        point = decimal_point()
        sheet = self.datasheet("plots.atd", [
            [FIXTURE, "0", "0", "1", "1"],
            [FIXTURE, "10", "20", "30", "60"]])
        scene(self.path("one.xml"), "Porosity", "First")
        scene(self.path("two.xml"), None, "Second")
        scenes = self.datasheet("scenes.atd", [["one.xml"], [self.path("two.xml")]])
        png(self.path("air.png"))
        pictures = self.datasheet("pictures.atd", [
            ["air.png", "12" + point + "5E", "7" + point + "1S", "20", "3N"]])
        montage = self.path("montage.vs6")
        body = self.run_commands([
            "DATASHEET: " + sheet,
            "EXECUTE: MONTAGE",
            "DATASHEET: " + scenes,
            "DEFINE: MONTAGE_3D OUTPUT_FILE " + self.path("joined.xml"),
            "EXECUTE: MONTAGE_3D",
            "DEFINE: APPEND_RASTER HOST " + FIXTURE,
            "DEFINE: APPEND_RASTER PARASITE " + self.path("air.png"),
            "DEFINE: APPEND_RASTER OUTPUT " + self.path("under.vs6"),
            "DEFINE: APPEND_RASTER PLOT_RASTER_FIRST T",
            "EXECUTE: APPEND_RASTER",
            # The montage is a temporary file of the run, the first one made,
            # removed at the program's close: the raster appended over it
            # gives a copy that stays.
            "DEFINE: APPEND_RASTER HOST " + os.path.join(self.run_.user_folder, "Mont1.tmp"),
            "DEFINE: APPEND_RASTER OUTPUT " + montage,
            "DEFINE: APPEND_RASTER PLOT_RASTER_FIRST F",
            "EXECUTE: APPEND_RASTER",
            "DATASHEET: " + pictures,
            "DEFINE: RASTER2VSK SINGLE_FILE 0",
            "DEFINE: GENERAL 2D_OUTPUT " + self.path("pictures.vs6"),
            "EXECUTE: BITMAP_2_VSK",
            "DEFINE: VSD_TO_VS3D INPUT_FILE " + FIXTURE,
            "DEFINE: VS2D_TO_VS3D FLOAT T",
            "DEFINE: VS2D_TO_VS3D ELEVATION 100",
            "DEFINE: GENERAL 3D_OUTPUT " + self.path("plot3d.xml"),
            "EXECUTE: VS2D_VS3D"])

        # MONTAGE: the fixture's line in the unit square, then in 10..30 x 20..60.
        self.assertTrue(os.path.exists(montage), body)
        lines = [r["blob"] for r in decode(montage) if r["type"] == POLYLINE]
        self.assertEqual(len(lines), 2, body)
        for pts, (x0, y0, x1, y1) in zip(lines, [(0, 0, 1, 1), (10, 20, 30, 60)]):
            for x, y in pts:
                self.assertTrue(x0 - 1e-9 <= x <= x1 + 1e-9 and y0 - 1e-9 <= y <= y1 + 1e-9, (x, y))

        # MONTAGE_3D: well formed, both bodies, the first file's legend kept.
        joined = self.path("joined.xml")
        done = subprocess.run(["xmllint", "--noout", "--nonet", joined], capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr + body)
        root = ET.parse(joined).getroot()
        self.assertEqual([e.get("Name") for e in root.iter("GROUP") if e.get("Name")], ["First", "Second"])
        self.assertEqual([e.text for e in root.find("LEGENDS").iter("NAME")], ["Porosity"])

        # APPEND_RASTER: the record order.
        for name, first in (("under.vs6", True), ("montage.vs6", False)):
            kinds = [r["type"] for r in decode(self.path(name)) if r["type"] in (RASTER, POLYLINE)]
            appended = kinds.index(RASTER) if first else len(kinds) - 1 - kinds[::-1].index(RASTER)
            self.assertEqual(appended, 0 if first else len(kinds) - 1, (name, kinds))

        # BITMAP_2_VSK: 12.5E and 7.1S are 12.5 and -7.1.
        rasters = [r["fields"] for r in decode(self.path("pictures.vs6")) if r["type"] == RASTER]
        self.assertEqual(len(rasters), 1, body)
        self.assertEqual((rasters[0]["x_min"], rasters[0]["y_min"], rasters[0]["x_max"], rasters[0]["y_max"]),
                         (12.5, -7.1, 20.0, 3.0))

        # VS2D_VS3D floating: every vertex at z = 100.
        scene_file = self.path("plot3d.xml")
        done = subprocess.run(["xmllint", "--noout", "--nonet", scene_file], capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr + body)
        zs = [float(z.text) for z in ET.parse(scene_file).getroot().iter("Z")]
        self.assertTrue(zs, body)
        self.assertEqual(set(zs), {100.0})


if __name__ == "__main__":
    unittest.main()
