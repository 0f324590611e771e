"""OV2006 running the solid model utilities from one command file
(solidtools.kcl /HIDE) on fixture models written here: SOLID_STATS'
report as the golden file has it; SOLID_HIST's plot read back by the
outside plot decoder (header lines and nulls left out of the columns);
MORPH_SOLIDS over a datasheet of model names (one holding a quote) whose
scene xmllint validates against the installed DTD, with the steps 10, 10
and 0; LITH_VOLUME over lithology types put in by an SQL: block, its
table exported by QU2TXT and checked against volumes worked by hand for
the intervals 100 / 90 / 80 / 70 with levels straddling them."""
import json
import os
import re
import shutil
import subprocess
import unittest
import xml.etree.ElementTree as ET

from ov_run import ProgramRun, decimal_point
from solid_models_test import long_real

HERE = os.path.dirname(os.path.abspath(__file__))
DECODER = os.path.join(HERE, "..", "plotfile", "decode_plot.py")
GOLDEN = os.path.join(HERE, "..", "data", "solid_statistics_report.txt")
NULL = -1e27


def write_model(path, origin, spacing, counts, values):
    """A model file: the twelve header lines (min, max, spacing, count - 1
    of x, y and z), then values[(i, j, k)] layer outermost, then row, then
    column; CR LF line ends."""
    lines = []
    for axis in range(3):
        n = counts[axis]
        lines += [long_real(origin[axis]), long_real(origin[axis] + spacing[axis] * (n - 1)),
                  long_real(spacing[axis]), str(n - 1)]
    for k in range(counts[2]):
        for j in range(counts[1]):
            for i in range(counts[0]):
                lines.append(long_real(values[(i, j, k)]))
    with open(path, "w", newline="") as f:
        f.write("\r\n".join(lines) + "\r\n")


def column_model(path, z_min, dz, column, dx=1.0, dy=1.0):
    """One column of voxels from the bottom up."""
    write_model(path, (0, 0, z_min), (dx, dy, dz), (1, 1, len(column)),
                {(0, 0, k): v for k, v in enumerate(column)})


class SolidTools(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.run_ = ProgramRun(os.environ["OV2006"])
        cls.folder = os.path.join(cls.run_.home, "solidtools")
        os.makedirs(cls.folder)
        p = cls.path
        # Statistics: 3 x 2 x 2 voxels of 10 x 10 x 5, one null, one zero.
        values = {}
        for k in range(2):
            for j in range(2):
                for i in range(3):
                    values[(i, j, k)] = 1.5 * i + j + 4 * k
        values[(2, 1, 1)] = NULL
        write_model(p("stats.mod"), (100, 200, 50), (10, 10, 5), (3, 2, 2), values)
        # Histogram: 1, 1, 2, 2, 2, 3 and a null.
        column_model(p("hist.mod"), 0, 1, [1, 1, 2, 2, 2, 3, NULL])
        # Morph steps.
        column_model(p("low.mod"), 0, 1, [-50, -10, 0])
        column_model(p("high.mod"), 0, 1, [0, 50, 10])
        column_model(p('say "when".mod'), 0, 1, [10, 20, 30])
        sheet = p("models.atd")
        with open(sheet, "w", newline="") as f:
            f.write("\r\n".join(["low.mod", "high.mod", 'say "when".mod']) + "\r\n")
        # Lithology: cell area 2 x 3, levels at 70 to 100 of 10 m; clay at
        # the bottom, sand above, a voxel of no type at the top.
        column_model(p("lith.mod"), 70, 10, [2, 1, 1, 9], dx=2, dy=3)
        cls.table = p("volumes.txt")
        lines = [
            "PROJECT: " + cls.folder,
            "DEFINE: GENERAL 2D_DISPLAY F", "DEFINE: GENERAL 3D_DISPLAY F",
            "DEFINE: MODSTATS INPUT_FILE " + p("stats.mod"), "DEFINE: MODSTATS OUTPUT_PERCENT T",
            "DEFINE: MODSTATS CONVERSION_FACTOR 2.5",
            "EXECUTE: SOLID_STATS",
            "DEFINE: GENERAL 2D_OUTPUT " + p("hist.vs6"),
            "DEFINE: SOLID_HISTOGRAM INPUT_FILE " + p("hist.mod"),
            "EXECUTE: SOLID_HIST",
            "DATASHEET: " + sheet,
            "DEFINE: GENERAL 3D_OUTPUT " + p("morph.xml"),
            "DEFINE: MORPH_SOLIDS FILE_COLUMN 1", "DEFINE: MORPH_SOLIDS GROUP_NAME Steps <1>",
            "DEFINE: MORPH_SOLIDS INCREMENTS 10",
            "EXECUTE: MORPH_SOLIDS",
            "SQL:",
            "INSERT INTO LithType (LithTypeId, Name, Density, [G-Value], ShowInLegend) VALUES "
            "(1, 'Sand', 2, 1, 1), (2, 'Clay', 1.5, 2, 1);",
            "SQL-END",
            "DIMENSIONS: 0 10 1 0 10 1",
            "DEFINE: PROJECT HARDWIRE_DIMENSIONS T", "DEFINE: PROJECT CONFIRM_DIMENSIONS F",
            "DEFINE: LITH_VOLUME INPUT_FILE " + p("lith.mod"),
            "DEFINE: LITH_VOLUME SHOW_ALL_UNITS T", "DEFINE: LITH_VOLUME SORT_BY_NAME F",
            "DEFINE: LITH_VOLUME ALL_LAYERS F", "DEFINE: LITH_VOLUME TOP_ELEVATION 100",
            "DEFINE: LITH_VOLUME BASE_ELEVATION 75", "DEFINE: LITH_VOLUME INTERVAL 10",
            "DEFINE: LITH_VOLUME SHOW_NODES T", "DEFINE: LITH_VOLUME SHOW_VOLUME T",
            "DEFINE: LITH_VOLUME SHOW_MASS T", "DEFINE: LITH_VOLUME SHOW_PERCENT T",
            "DEFINE: LITH_VOLUME ELEVATION_SUFFIX m", "DEFINE: LITH_VOLUME VOLUME_SUFFIX m3",
            "DEFINE: LITH_VOLUME MASS_SUFFIX t", "DEFINE: LITH_VOLUME PERCENT_SUFFIX %",
            "DEFINE: LITH_VOLUME DECIMALS 1",
            "EXECUTE: LITH_VOLUME",
            "DEFINE: QU2TXT OUTPUT_FILE " + cls.table, "DEFINE: QU2TXT DELIMITER 3",
            "DEFINE: QU2TXT EXPORT_TITLES yes", "DEFINE: QU2TXT REMOVE_COMMAS no", "DEFINE: QU2TXT EDIT_FILE no",
            "EXECUTE: QU2TXT",
            "EXIT:", ""]
        # The histogram's own options have no block of the menu definitions
        # in this build: a first run makes the settings file, which then
        # gets them.
        rc, out, _ = cls.run_.run_command_file(p("settings.kcl"), "EXIT:\n", timeout=60)
        assert rc == 0, out
        with open(os.path.join(cls.run_.user_folder, "MenuSettings.ini"), "a", encoding="utf-8", newline="") as f:
            f.write("\r\n".join(["", "[UNIVARIATE]"] + ["%s=0" % k for k in (
                "MIN_FILTER", "MIN_FILTER_CUTOFF", "MAX_FILTER", "MAX_FILTER_CUTOFF")] + ["", "[HISTOGRAM]"] + [
                "%s=%s" % kv for kv in (
                    ("LOG_SCALE", 0), ("LOG_AUTOMATIC_BINS", 0), ("LOG_BIN_NUMBER", 10), ("LOG_BIN_SIZE", 1),
                    ("LINEAR_AUTO_BINS", 0), ("LINEAR_BIN_WIDTH", 1), ("PRIMARY_TITLE", "Voxels"),
                    ("PRIMARY_TITLE_FONT", "Arial/4/0/0"), ("SECONDARY_TITLE", ""),
                    ("SECONDARY_TITLE_FONT", "Arial/3/0/0"), ("PLOT_STATISTICS", 0),
                    ("STATISTICS_FONT", "Arial/2/0/0"), ("PLOT_X_AXIS_LABELS", 0), ("X_AXIS_FONT", "Arial/2/0/0"),
                    ("PLOT_Y_AXIS_LABELS", 0), ("Y_AXIS_FONT", "Arial/2/0/0"), ("PLOT_PERCENTAGES", 0),
                    ("COLOR_SCHEME", 0), ("MONOCHROME_COLOR", 255), ("BACKGROUND_COLOR", 16777215),
                    ("SLIGHT_COLOR", 65535), ("MODERATE_COLOR", 33023), ("STRONG_COLOR", 255), ("MAX_SD", 3),
                    ("VERBOSE_STATISTICS", 0), ("CONFIRM_RANGE", 0))]) + "\r\n")
        os.remove(os.path.join(cls.run_.user_folder, "OV2006_Log.txt"))
        rc, out, cls.log = cls.run_.run_command_file(p("solidtools.kcl"), "\n".join(lines), timeout=90)
        assert rc == 0, out

    @classmethod
    def tearDownClass(cls):
        cls.run_.cleanup()

    @classmethod
    def path(cls, name):
        return os.path.join(cls.folder, name)

    def test_statistics_report_matches_the_golden_file(self):
        with open(self.path("Untitled.Txt"), encoding="utf-8") as f:
            report = f.read().replace(self.path("stats.mod"), "stats.mod")
        if decimal_point() == ",":
            # German separators back to the golden file's "." and ",".
            report = re.sub(r"(?<=\d)[.,](?=\d+(?![\de]))", lambda m: "." if m.group(0) == "," else ",", report)
        self.maxDiff = None
        with open(GOLDEN, encoding="utf-8") as f:
            self.assertEqual(report, f.read())

    def test_histogram_columns_leave_out_header_and_nulls(self):
        done = subprocess.run(["/usr/bin/python3", DECODER, self.path("hist.vs6")], capture_output=True, text=True,
                              timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        decoded = json.loads(done.stdout)
        self.assertIsNone(decoded["error"])
        columns = [r["blob"] for r in decoded["records"] if r.get("kind") == "polyfill" and len(r["blob"]) == 4]
        heights = sorted(max(y for _, y in c) - min(y for _, y in c) for c in columns)
        # Three columns of 1, 2 and 3 values: a header line or the null
        # counted would add a column or change the heights.
        self.assertEqual(len(heights), 3, (heights, self.log))
        self.assertAlmostEqual(heights[1] / heights[0], 2)
        self.assertAlmostEqual(heights[2] / heights[0], 3)

    def test_morph_scene_is_valid_and_lists_the_steps(self):
        scene = self.path("morph.xml")
        dtd = os.path.join(os.path.dirname(os.environ["OV2006"]), "Vistrex3D2006.dtd")
        if not os.path.exists(dtd):
            dtd = os.path.join(HERE, "..", "..", "app", "vistrex3d2006", "Vistrex3D2006.dtd")
        done = subprocess.run(["xmllint", "--noout", "--nonet", "--dtdvalid", dtd, scene], capture_output=True,
                              text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        morph = ET.parse(scene).getroot().find(".//MORPH_MODEL")
        self.assertIsNotNone(morph)
        self.assertEqual(morph.get("Enabled"), "y")
        self.assertEqual(morph.findtext("NAME"), "Steps <1>")
        steps = [(s.get("MNAME"), s.get("STEPS")) for s in morph.findall("MODEL_STEP")]
        self.assertEqual(steps, [("low.mod", "10"), ("high.mod", "10"), ('say "when".mod', "0")])
        # The models range from -50 to 50.
        self.assertEqual(morph.findtext("COLOR_SCHEME/MIN_MAX_INTERVAL/MINIMUM_VALUE"), "-50.000000")
        self.assertEqual(morph.findtext("COLOR_SCHEME/MIN_MAX_INTERVAL/MAXIMUM_VALUE"), "50.000000")
        self.assertEqual(morph.findtext("ISOLEVEL"), "-40.000000")
        self.assertEqual(morph.findtext("CAP_SCHEME"), "1.000000")
        self.assertEqual(morph.find("CAP_SCHEME").get("Style"), "csContoured")

    def test_lithology_volumes_by_interval(self):
        with open(self.table, encoding="utf-8") as f:
            rows = [line.rstrip("\r\n").split("\t") for line in f if line.strip()]
        point = decimal_point()
        sep = "." if point == "," else ","

        def n(text):
            return text.replace(sep, "").replace(point, ".")

        table = [[n(c) for c in row[:6]] for row in rows]
        self.assertEqual(table[0], ["MaxZ", "MinZ", "Sand", "Clay", "Undefined", "Total"], self.log)
        # Cell area 6; slabs 65-75 clay, 75-85 and 85-95 sand, 95-105 none:
        # each interval holds half of two slabs (30 m3 each).
        expected = [
            ["100.0 m", "90.0 m", "1.0", "0.0", "1.0", "2.0"],
            ["", "", "30.0 m3", "0.0 m3", "30.0 m3", "60.0 m3"],
            ["", "", "60.0 t", "0.0 t", "0.0 t", "60.0 t"],
            ["", "", "50.0 %", "0.0 %", "50.0 %", "100.0 %"],
            ["90.0 m", "80.0 m", "2.0", "0.0", "0.0", "2.0"],
            ["", "", "60.0 m3", "0.0 m3", "0.0 m3", "60.0 m3"],
            ["", "", "120.0 t", "0.0 t", "0.0 t", "120.0 t"],
            ["", "", "100.0 %", "0.0 %", "0.0 %", "100.0 %"],
            ["80.0 m", "70.0 m", "1.0", "1.0", "0.0", "2.0"],
            ["", "", "30.0 m3", "30.0 m3", "0.0 m3", "60.0 m3"],
            ["", "", "60.0 t", "45.0 t", "0.0 t", "105.0 t"],
            ["", "", "50.0 %", "50.0 %", "0.0 %", "100.0 %"],
            ["Total:", "", "", "", "", ""],
            ["", "", "4.0", "1.0", "1.0", "6.0"],
            ["", "", "120.0 m3", "30.0 m3", "30.0 m3", "180.0 m3"],
            ["", "", "240.0 t", "45.0 t", "0.0 t", "285.0 t"],
            ["", "", "66.7 %", "16.7 %", "16.7 %", ""],
        ]
        padded = [row + [""] * (6 - len(row)) for row in table[1:len(expected) + 1]]
        self.maxDiff = None
        self.assertEqual(padded, expected)


if __name__ == "__main__":
    unittest.main()
