"""OV2006 converting 2D plot files to raster images and metafiles from a
command file (VSK2BMP, VSK2TIFF, VSK2JPG, VSK2PNG, VS2D_WMF, VS2D_EMF),
the results read by outside programs: ImageMagick's identify, tiffinfo,
pngcheck, wmf2svg and emf2svg-conv."""
import os
import re
import struct
import subprocess
import unittest

from ov_run import ProgramRun

CORPUS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fuzz", "corpus", "plotfile")


def plot_with_extents(source, target, x_max, y_max):
    """The fixture plot of several record kinds with its extents record
    set to 0..x_max by 0..y_max (the record's doubles: x min, x max,
    y min, y max, behind the signature record)."""
    with open(os.path.join(CORPUS, source), "rb") as f:
        data = bytearray(f.read())
    assert struct.unpack_from("<HH", data, 12) == (11, 52), "the extents record follows the signature"
    struct.pack_into("<dddd", data, 16, 0.0, float(x_max), 0.0, float(y_max))
    with open(target, "wb") as f:
        f.write(data)
    return target


def run_tool(*args):
    done = subprocess.run(list(args), capture_output=True, text=True, timeout=60)
    return done.returncode, done.stdout + done.stderr


def svg_size(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    tag = re.search(r"<svg[^>]*>", text, re.S).group(0)
    return (float(re.search(r'\swidth="([0-9.]+)', tag).group(1)),
            float(re.search(r'\sheight="([0-9.]+)', tag).group(1)))


class PlotExport(unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.folder = os.path.join(self.run_.home, "plots")
        os.makedirs(self.folder)
        # The Part's examples: 10 x 5 units for the images, 100 x 50 for
        # the metafiles.
        self.small = plot_with_extents("several_kinds.vs6", self.path("small.vs6"), 10, 5)
        self.wide = plot_with_extents("several_kinds.vs6", self.path("wide.vs6"), 100, 50)

    def path(self, name):
        return os.path.join(self.folder, name)

    def run_commands(self, lines, status=0):
        """The log of a /HIDE run of the lines; the program ends with
        status, 1 when a line failed."""
        rc, out, body = self.run_.run_command_file(self.path("export.kcl"), "\n".join(lines + ["EXIT:", ""]),
                                                   timeout=90)
        self.assertEqual(rc, status, out)
        return body

    def raster_lines(self, command, section_prefix, image_key, image, exaggeration=1, extra=()):
        return ["DEFINE: %s VSK_FILE_NAME %s" % (command, self.small),
                "DEFINE: %s %s %s" % (command, image_key, image),
                "DEFINE: %s %sSCALE 1" % (command, section_prefix),
                "DEFINE: %s %sVERT_EXAG %d" % (command, section_prefix, exaggeration),
                "DEFINE: %s %sRESOLUTION 100" % (command, section_prefix)] + list(extra) + \
               ["EXECUTE: %s" % command]

    def identify(self, image, form="%m %w %h"):
        rc, out = run_tool("identify", "-format", form, image)
        self.assertEqual(rc, 0, out)
        return out.strip()

    def test_bmp_in_every_pixel_format(self):
        lines = []
        for item in range(6):
            lines += self.raster_lines("VSK2BMP", "BMP_", "BMP_FILE_NAME", self.path("p%d.bmp" % item),
                                       extra=["DEFINE: VSK2BMP BMP_PIXEL_FORMAT %d" % item])
        # The Part's example: exaggeration 2 doubles the height.
        lines += self.raster_lines("VSK2BMP", "BMP_", "BMP_FILE_NAME", self.path("tall.bmp"), exaggeration=2,
                                   extra=["DEFINE: VSK2BMP BMP_PIXEL_FORMAT 4"])
        log = self.run_commands(lines)
        # Bits a pixel and compression of the info header: 15 bits are
        # plain 5-5-5, 16 bits 5-6-5 through bit fields.
        expected = [(4, 0), (8, 0), (16, 0), (16, 3), (24, 0), (32, 0)]
        for item in range(6):
            image = self.path("p%d.bmp" % item)
            self.assertTrue(os.path.exists(image), "%s missing; log:\n%s" % (image, log))
            self.assertRegex(self.identify(image), r"^BMP3? 1000 500$")
            with open(image, "rb") as f:
                head = f.read(54)
            bits, compression = struct.unpack_from("<HI", head, 28)
            self.assertEqual((bits, compression), expected[item], item)
        self.assertRegex(self.identify(self.path("tall.bmp")), r"^BMP3? 1000 1000$")

    def test_tiff_in_every_compression(self):
        names = ["CCITT Group 3", "CCITT Group 4", "None", "PackBits", "LZW"]
        lines = []
        for item in range(5):
            lines += self.raster_lines("VSK2TIFF", "TIFF_", "TIFF_FILE_NAME", self.path("c%d.tif" % item),
                                       extra=["DEFINE: VSK2TIFF TIFF_COMPRESSION %d" % item,
                                              "DEFINE: VSK2TIFF TIFF_FORMAT 5"])
        lines += self.raster_lines("VSK2TIFF", "TIFF_", "TIFF_FILE_NAME", self.path("tall.tif"), exaggeration=2,
                                   extra=["DEFINE: VSK2TIFF TIFF_COMPRESSION 4", "DEFINE: VSK2TIFF TIFF_FORMAT 2"])
        log = self.run_commands(lines)
        for item, name in enumerate(names):
            image = self.path("c%d.tif" % item)
            self.assertTrue(os.path.exists(image), "%s missing; log:\n%s" % (image, log))
            rc, info = run_tool("tiffinfo", image)
            self.assertEqual(rc, 0, info)
            self.assertIn("Image Width: 1000 Image Length: 500", info)
            self.assertRegex(info, r"Compression Scheme: %s\b" % name)
            self.assertIn("Resolution: 100, 100 pixels/inch", info)
            # The two fax codes save black and white.
            self.assertIn("Bits/Sample: 1" if item < 2 else "Bits/Sample: 8", info)
        rc, info = run_tool("tiffinfo", self.path("tall.tif"))
        self.assertIn("Image Width: 1000 Image Length: 1000", info)
        self.assertIn("Photometric Interpretation: min-is-black", info)

    def test_jpeg_and_png(self):
        jpg, png = self.path("plot.jpg"), self.path("plot.png")
        lines = self.raster_lines("VSK2JPG", "JPG_", "JPG_FILE_NAME", jpg, extra=["DEFINE: VSK2JPG JPG_QUALITY 55"])
        lines += self.raster_lines("VSK2PNG", "PNG_", "PNG_FILE_NAME", png,
                                   extra=["DEFINE: VSK2PNG PNG_PROGRESSIVE yes"])
        log = self.run_commands(lines)
        self.assertTrue(os.path.exists(jpg), log)
        self.assertEqual(self.identify(jpg, "%m %w %h %Q"), "JPEG 1000 500 55")
        self.assertTrue(os.path.exists(png), log)
        rc, out = run_tool("pngcheck", "-v", png)
        self.assertEqual(rc, 0, out)
        # One pixel wider, as the PNG conversion has always made it.
        self.assertIn("1001 x 500 image, 24-bit RGB, interlaced", out)
        self.assertRegex(out, r"No errors detected")

    def test_metafiles_of_the_plot_on_an_eight_inch_page(self):
        wmf, emf = self.path("plot.wmf"), self.path("plot.emf")
        log = self.run_commands([
            "DEFINE: WMF PAGE_WIDTH 8",
            "DEFINE: WMF PAGE_HEIGHT 8",
            "DEFINE: WMF AUTOVIEW no",
            "DEFINE: VS2D_WMF INPUT_FILE %s" % self.wide,
            "DEFINE: VS2D_WMF OUTPUT_FILE %s" % wmf,
            "EXECUTE: VS2D_WMF",
            "DEFINE: VS2D_EMF INPUT_FILE %s" % self.wide,
            "DEFINE: VS2D_EMF OUTPUT_FILE %s" % emf,
            "EXECUTE: VS2D_EMF",
        ])
        self.assertIn("Converting %s to %s ..." % (self.wide, wmf), log)
        for f in (wmf, emf):
            self.assertTrue(os.path.exists(f), "%s missing; log:\n%s" % (f, log))
        # (100 * 1.01) / 8 = 12.625 units an inch: 768 x 384 pixels at 96
        # an inch, 8 by 4 inches.
        wmf_svg, emf_svg = self.path("wmf.svg"), self.path("emf.svg")
        rc, out = run_tool("wmf2svg", "-o", wmf_svg, wmf)
        self.assertEqual(rc, 0, out)
        self.assertEqual(svg_size(wmf_svg), (768, 384))
        rc, out = run_tool("emf2svg-conv", "-i", emf, "-o", emf_svg)
        self.assertEqual(rc, 0, out)
        w, h = svg_size(emf_svg)
        self.assertAlmostEqual(w, 768, delta=1)
        self.assertAlmostEqual(h, 384, delta=1)
        with open(emf, "rb") as f:
            header = f.read(40)
        # The frame in hundredths of a millimetre, inclusive: 203.2 by 101.6 mm.
        self.assertEqual(struct.unpack_from("<4i", header, 24), (0, 0, 20319, 10159))
        with open(wmf, "rb") as f:
            placeable = f.read(22)
        self.assertEqual(struct.unpack_from("<I2x4hH", placeable, 0), (0x9AC6CDD7, 0, 0, 768, 384, 96))

    def test_a_missing_plot_is_an_error_in_the_log(self):
        missing = self.path("no_such_plot.vs6")
        bmp, emf = self.path("never.bmp"), self.path("never.emf")
        log = self.run_commands(
            self.raster_lines("VSK2BMP", "BMP_", "BMP_FILE_NAME", bmp)[1:-1] +
            ["DEFINE: VSK2BMP VSK_FILE_NAME %s" % missing, "EXECUTE: VSK2BMP",
             "DEFINE: VS2D_EMF INPUT_FILE %s" % missing,
             "DEFINE: VS2D_EMF OUTPUT_FILE %s" % emf,
             "EXECUTE: VS2D_EMF"], status=1)
        self.assertFalse(os.path.exists(bmp))
        self.assertFalse(os.path.exists(emf))
        self.assertEqual(log.count("The plot file [%s] does not exist." % missing), 2, log)


    def test_a_failed_conversion_or_append_fails_its_line_and_a_hidden_run_ends_with_1(self):
        """A conversion or an append whose input is missing writes nothing
        and shows its error as before; its command-file line now counts as
        failed, the later lines still run, and HALT: ends the /HIDE run with
        status 1."""
        missing = self.path("missing.vs6")
        missing_scene = self.path("missing.xml")
        scene = self.path("scene.xml")
        with open(scene, "w") as f:
            f.write('<?xml version="1.0"?>\n<V3D>\n   <LEGENDS/>\n</V3D>\n')
        lines = ["DEFINE: GENERAL 2D_DISPLAY no", "DEFINE: GENERAL 3D_DISPLAY no",
                 "DEFINE: WMF AUTOVIEW no"]
        lines += self.raster_lines("VSK2PNG", "PNG_", "PNG_FILE_NAME", self.path("lost.png"))
        lines[lines.index("DEFINE: VSK2PNG VSK_FILE_NAME " + self.small)] = "DEFINE: VSK2PNG VSK_FILE_NAME " + missing
        lines += ["DEFINE: VS2D_WMF INPUT_FILE " + missing, "DEFINE: VS2D_WMF OUTPUT_FILE " + self.path("lost.wmf"),
                  "EXECUTE: VS2D_WMF",
                  "DEFINE: APPEND_2D HOST " + missing, "DEFINE: APPEND_2D PARASITE " + self.small,
                  "DEFINE: APPEND_2D OUTPUT " + self.path("lost.vs6"), "EXECUTE: APPEND_2D",
                  "DEFINE: APPEND_3D INPUT_FILE_1 " + scene, "DEFINE: APPEND_3D INPUT_FILE_2 " + missing_scene,
                  "DEFINE: APPEND_3D OUTPUT_FILE " + self.path("lost.xml"), "EXECUTE: APPEND_3D"]
        # A good conversion after them still runs.
        lines += self.raster_lines("VSK2PNG", "PNG_", "PNG_FILE_NAME", self.path("made.png"))
        failed = [i + 1 for i, l in enumerate(lines) if l.startswith("EXECUTE:")][:4]
        path = self.path("halt.kcl")
        with open(path, "w", newline="") as f:
            f.write("\r\n".join(lines + ["HALT:", ""]))
        log = os.path.join(self.run_.user_folder, "OV2006_Log.txt")
        if os.path.exists(log):
            os.remove(log)
        self.run_.start(path, "/HIDE")
        rc, out = self.run_.wait_for_exit(90)
        with open(log, "rb") as f:
            body = f.read().decode("utf-8", errors="replace")
        self.assertEqual(rc, 1, body)
        self.assertEqual(re.findall(r"<<KCL>>(.*) in line (\d+) failed\.", body),
                         [(lines[n - 1], str(n)) for n in failed])
        self.assertIn("ERROR: The plot file [%s] does not exist." % missing, body)
        self.assertIn(missing_scene, body)
        self.assertIn("HALT: in line %d: a line of the run failed; the program ends with status 1." % (len(lines) + 1),
                      body)
        for lost in ("lost.png", "lost.wmf", "lost.vs6", "lost.xml"):
            self.assertFalse(os.path.exists(self.path(lost)), lost)
        self.assertTrue(os.path.exists(self.path("made.png")), body)

if __name__ == "__main__":
    unittest.main()
