"""End-to-end runs of LOG_FENCE and STRIPLOG_3D on the shared fixture
project (tests/data/projects/fixture_project.kcl) with every interval
column on: xmllint validates each scene against the viewer's DTD; Python's
XML parser checks the interval cylinders against positions worked out here
from the collar, the survey and the column's offset, the clip window, the
depth-bar ticks and labels, the group names and the legends; the real
viewer draws one of the scenes."""
import math
import os
import re
import shutil
import subprocess
import unittest
import xml.etree.ElementTree as ET

from ov_run import CommandFileLog, ProgramRun

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DTD = os.path.join(SOURCE, "app", "vistrex3d2006", "Vistrex3D2006.dtd")
FIXTURE = os.path.join(SOURCE, "tests", "data", "projects", "fixture_project.kcl")

# Added to the fixture: fill percentages, one aquifer and one special
# pattern in the vertical BH-1 and the deviated BH-5, and BH-5's casing
# and screen.
EXTRA_SQL = [
    "SQL:",
    "UPDATE LithType SET FillPercent = 100;",
    "UPDATE StratType SET FillPercent = 100;",
    "INSERT INTO Aquifer (BhId, Depth1, Depth2, Date) VALUES (1, 10, 25.5, '2026-05-01'), (5, 10, 25.5, '2026-05-02');",
    "INSERT INTO Pattern (BhId, Depth1, Depth2, Background, Comment) VALUES (1, 30, 40, 255, 'Fill'), (5, 30, 40, 255, 'Fill');",
    "INSERT INTO WellConstruction (BhId, WellConstTypeId, Depth1, Depth2, Diameter1, Diameter2) VALUES",
    " (5, 1, 0, 50, 0.1, 0.2), (5, 2, 50, 70, 0.1, 0.1);",
    "SQL-END",
]

# A diagram size of 1000: per cent values are tenths of scene units x 100.
SETTINGS = [
    ("GENERAL", "DIAGRAM_UNIT_SCHEME", "3"), ("GENERAL", "CUSTOM_DIAGRAM_SIZE", "1000"),
    ("GENERAL", "3D_DISPLAY", "no"),
    ("LOG_OPS", "AUTOMATIC_RESOLUTION", "no"), ("LOG_OPS", "RESOLUTION", "5"),
    ("3D_LOGS", "GROUP_TITLE", "Fence logs"),
    ("LOG3D", "PLOT_TITLE", "yes"), ("LOG3D", "PLOT_AXIS", "yes"), ("LOG3D", "AXIS_POLYLINE", "no"),
    ("LOG3D", "AUTOMATIC_DEPTHBAR", "no"), ("LOG3D", "DEPTHBAR_INTERVAL", "20"),
    ("LOG3D", "DEPTHBAR_PLOT", "yes"), ("LOG3D", "LITH_PLOT", "yes"), ("LOG3D", "STRAT_PLOT", "yes"),
    ("LOG3D", "CONSTRUCTION_PLOT", "yes"), ("LOG3D", "AQUIFER_PLOT", "yes"), ("LOG3D", "PATTERN_PLOT", "yes"),
    ("LOG3D", "LITH_LABEL_INTERVALS", "yes"),
    ("LOG3D", "AQUIFER_OFFSET_DIRECTION", "0"), ("LOG3D", "AQUIFER_OFFSET_DISTANCE", "2"),
    ("LOG3D", "AQUIFER_COLUMN_RADIUS", "1"), ("LOG3D", "AQUIFER_COLOR", "255"),
    ("3D_LITH_LEGEND", "INCLUDE", "yes"), ("3D_STRAT_LEGEND", "INCLUDE", "yes"),
    ("3D_WELL_CONST_LEGEND", "INCLUDE", "no"),
]

CLIP_OFF = [("LOG_CLIP", "ACTIVE", "no")]
CLIP_ON = [("LOG_CLIP", "ACTIVE", "yes"), ("LOG_CLIP", "BASE_ELEVATION", "200"), ("LOG_CLIP", "TOP_ELEVATION", "235")]
# The setting follows the Borehole Manager's current borehole, which every
# command goes back to at its end: it is defined just before the command.
BH5 = [("GENERAL", "BOREHOLE_NAME", "BH-5")]


def validate(test, path):
    done = subprocess.run(["xmllint", "--noout", "--nonet", "--dtdvalid", DTD, path],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    test.assertEqual(done.returncode, 0, done.stdout.decode(errors="replace"))


def hole_point(name, depth):
    """The fixture's path at a depth: BH-1 straight down from (100, 100,
    250), BH-5 from (500, 550, 248) toward azimuth 45, 60 degrees down."""
    if name == "BH-1":
        return (100.0, 100.0, 250.0 - depth)
    h = depth * math.cos(math.radians(60))
    return (500 + h * math.sin(math.radians(45)), 550 + h * math.cos(math.radians(45)),
            248 - depth * math.sin(math.radians(60)))


def aquifer_point(name, depth):
    """The aquifer column's centre: 20 units from the hole in the hole's
    azimuth, square to the path (turned up by 90 degrees)."""
    x, y, z = hole_point(name, depth)
    if name == "BH-1":
        return (x, y + 20, z)  # azimuth 0: north
    up = math.radians(-60 + 90)
    h = 20 * math.cos(up)
    return (x + h * math.sin(math.radians(45)), y + h * math.cos(math.radians(45)), z + 20 * math.sin(up))


def vertices(element):
    return [tuple(float(v.findtext(a)) for a in "XYZ") for v in element.iter("VERTEX_3D")]


def group(parent, name):
    found = [g for g in parent.findall("GROUP") if g.get("Name") == name]
    return found


class Logs3D(CommandFileLog, unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.log = os.path.join(self.run_.user_folder, "OV2006_Log.txt")
        self.runs = os.path.join(self.run_.home, "runs")
        self.project = os.path.join(self.runs, "fixture")
        os.makedirs(self.project)

    def run_logs(self, scenes):
        """Runs the fixture with the extra rows, then each (command, scene
        file, settings) in turn, in one command file named logs3d.kcl."""
        if os.path.exists(self.log):
            os.remove(self.log)
        with open(FIXTURE, newline="") as f:
            fixture = f.read().replace("\r\n", "\n").rstrip("\n").split("\n")
        lines = fixture + EXTRA_SQL + ["DEFINE: %s %s %s" % s for s in SETTINGS]
        for command, scene, settings in scenes:
            lines += ["DEFINE: %s %s %s" % s for s in settings]
            lines += ["DEFINE: GENERAL 3D_OUTPUT %s" % scene, "EXECUTE: %s" % command]
        path = os.path.join(self.runs, "logs3d.kcl")
        with open(path, "w", newline="") as f:
            f.write("\r\n".join(lines + ["EXIT:", ""]))
        self.run_.start(path, "/HIDE")
        self.wait_for_end_of_run()
        rc, out = self.run_.terminate()
        self.assertEqual(rc, 0, out)
        for _, scene, _ in scenes:
            validate(self, scene)
        return [ET.parse(scene).getroot() for _, scene, _ in scenes]

    def assert_point(self, actual, expected):
        for a, e in zip(actual, expected):
            self.assertAlmostEqual(a, e, places=4)

    def test_log_fence_and_striplog_3d_without_and_with_clipping(self):
        scenes = [os.path.join(self.project, n) for n in ("fence.xml", "bh5.xml", "fence_clipped.xml", "bh5_clipped.xml")]
        fence, bh5, fence_clipped, bh5_clipped = self.run_logs([
            ("LOG_FENCE", scenes[0], CLIP_OFF), ("STRIPLOG_3D", scenes[1], CLIP_OFF + BH5),
            ("LOG_FENCE", scenes[2], CLIP_ON), ("STRIPLOG_3D", scenes[3], CLIP_ON + BH5)])
        self.assertFalse(os.path.exists(os.path.join(self.project, "parasite.xml")))

        # LOG_FENCE: one group of the title holding every enabled borehole.
        top = fence.find("GROUP")
        logs = group(top, "Fence logs")
        self.assertEqual(len(logs), 1)
        self.assertEqual([g.get("Name") for g in logs[0].findall("GROUP")],
                         ["BH-1", "BH-2", "BH-3", "BH-4", "BH-5", "BH-6"])

        # The vertical hole's aquifer 10 to 25.5 is one capped cylinder.
        bh1 = group(logs[0], "BH-1")[0]
        aquifer = group(group(bh1, "Aquifers")[0], "2026-05-01")[0]
        cylinders = aquifer.findall("CYLINDERS")
        self.assertEqual([c.findtext("NAME") for c in cylinders], ["10.0 - 25.5"])
        self.assertEqual(cylinders[0].find("CAPPED").get("Enabled"), "y")
        ends = vertices(cylinders[0].find("CYLINDER"))
        self.assert_point(ends[0], aquifer_point("BH-1", 10))
        self.assert_point(ends[1], aquifer_point("BH-1", 25.5))
        self.assertAlmostEqual(float(cylinders[0].find("CYLINDER").findtext("RADIUS")), 10)

        # The deviated hole's: one cylinder per path increment of 5, the
        # last ending at the base.
        for root in (fence, bh5):
            holes = [g for g in root.iter("GROUP") if g.get("Name") == "BH-5"]
            self.assertEqual(len(holes), 1)
            aquifer = group(group(holes[0], "Aquifers")[0], "2026-05-02")[0]
            names = [c.findtext("NAME") for c in aquifer.findall("CYLINDERS")]
            self.assertEqual(names, ["10.0 - 15.0", "15.0 - 20.0", "20.0 - 25.0", "25.0 - 25.5"])
            last = vertices(aquifer.findall("CYLINDERS")[-1].find("CYLINDER"))
            self.assert_point(last[1], aquifer_point("BH-5", 25.5))
            self.assert_point(vertices(aquifer.findall("CYLINDERS")[0].find("CYLINDER"))[0],
                              aquifer_point("BH-5", 10))

        # STRIPLOG_3D: the one borehole, its construction groups by name and
        # depths, the depth bar's ticks and labels every 20 (minor every 4).
        top = bh5.find("GROUP")
        self.assertEqual([g.get("Name") for g in top.findall("GROUP")], ["BH-5"])
        log = top.find("GROUP")
        construction = group(log, "Well Construction")[0]
        self.assertEqual([g.get("Name") for g in construction.findall("GROUP")],
                         ["Column Title", "Casing (0.0 to 50.0)", "Screen (50.0 to 70.0)"])
        bar = group(log, "Depth Bar")[0]
        ticks = bar.findall("LINES")
        self.assertEqual([len(vertices(t)) // 2 for t in ticks], [23, 5])
        labels = [t.findtext("CAPTION") for t in bar.iter("TEXT_DATA")]
        self.assertEqual(labels, ["0", "20", "40", "60", "80"])
        self.assertEqual([b.findtext("NAME") for b in log.findall("BMPTEXT")], ["BH-5"])

        # Legends: LOG_FENCE by the lithology and stratigraphy columns (both
        # on), STRIPLOG_3D by the legends' own settings.
        self.assertEqual([p.get("Type") for p in fence.find("LEGENDS").findall("PATLEGEND")],
                         ["LITHOLOGY", "STRATIGRAPHY"])
        self.assertEqual([p.get("Type") for p in bh5.find("LEGENDS").findall("PATLEGEND")],
                         ["LITHOLOGY", "STRATIGRAPHY"])

        # Clipped to 200..235: no cylinder piece with an end outside the
        # window; BH-1's aquifer (240 to 224.5) crosses the top and goes
        # whole; BH-5 keeps the pieces from depth 20 down.
        for root in (fence_clipped, bh5_clipped):
            for hole in [g for g in root.iter("GROUP") if g.get("Name") in ("BH-1", "BH-5")]:
                for c in hole.iter("CYLINDERS"):
                    m = re.fullmatch(r"(\S+) - (\S+)", c.findtext("NAME"))
                    if not m:
                        continue
                    for depth in (float(m.group(1)), float(m.group(2))):
                        z = hole_point(hole.get("Name"), depth)[2]
                        self.assertTrue(200 <= z <= 235, (hole.get("Name"), c.findtext("NAME"), z))
        logs = group(fence_clipped.find("GROUP"), "Fence logs")[0]
        bh1 = group(logs, "BH-1")[0]
        self.assertEqual(group(group(bh1, "Aquifers")[0], "2026-05-01")[0].findall("CYLINDERS"), [])
        bh5_log = bh5_clipped.find("GROUP").find("GROUP")
        aquifer = group(group(bh5_log, "Aquifers")[0], "2026-05-02")[0]
        self.assertEqual([c.findtext("NAME") for c in aquifer.findall("CYLINDERS")], ["20.0 - 25.0", "25.0 - 25.5"])
        # Ticks and labels inside the window: depths 13.3 to 55.4.
        bar = group(bh5_log, "Depth Bar")[0]
        self.assertEqual([len(vertices(t)) // 2 for t in bar.findall("LINES")], [10, 2])
        self.assertEqual([t.findtext("CAPTION") for t in bar.iter("TEXT_DATA")], ["20", "40"])

    def test_legends_follow_the_columns_in_log_fence_only_and_a_missing_name_draws_nothing(self):
        fence = os.path.join(self.project, "fence.xml")
        nobody = os.path.join(self.project, "nobody.xml")
        columns_off = [("LOG3D", "LITH_PLOT", "no"), ("LOG3D", "STRAT_PLOT", "no"),
                       ("3D_WELL_CONST_LEGEND", "INCLUDE", "yes")]
        fence_root, nobody_root = self.run_logs([
            ("LOG_FENCE", fence, CLIP_OFF + columns_off),
            ("STRIPLOG_3D", nobody, [("GENERAL", "BOREHOLE_NAME", "Nobody")])])
        self.assertEqual(fence_root.find("LEGENDS").findall("PATLEGEND"), [])
        self.assertEqual([p.get("Type") for p in nobody_root.find("LEGENDS").findall("PATLEGEND")],
                         ["LITHOLOGY", "STRATIGRAPHY", "WELL-CONSTRUCTION"])
        self.assertEqual(list(nobody_root.find("GROUP")), [])


class Logs3DInTheViewer(unittest.TestCase):
    """The real viewer on a private X server draws a STRIPLOG_3D scene: the
    red aquifer column, made wide, shows on its screen."""

    def setUp(self):
        if shutil.which("Xvfb") is None or shutil.which("import") is None:
            self.skipTest("Xvfb or ImageMagick is not installed")
        if "VISTREX3D2006" not in os.environ:
            self.skipTest("the viewer is not given")

    def test_the_viewer_draws_the_log(self):
        from viewer_program_test import ViewerRun, poll
        run = ProgramRun(os.environ["OV2006"])
        self.addCleanup(run.cleanup)
        project = os.path.join(run.home, "fixture")
        os.makedirs(project)
        scene = os.path.join(run.home, "bh5.xml")
        with open(FIXTURE, newline="") as f:
            fixture = f.read().replace("\r\n", "\n").rstrip("\n").split("\n")
        settings = SETTINGS + BH5 + [("LOG3D", "AQUIFER_COLUMN_RADIUS", "5"), ("LOG3D", "PLOT_TITLE", "no")]
        lines = fixture + EXTRA_SQL + ["DEFINE: %s %s %s" % s for s in settings] + [
            "DEFINE: GENERAL 3D_OUTPUT %s" % scene, "EXECUTE: STRIPLOG_3D"]
        rc, out, _ = run.run_command_file(os.path.join(run.home, "logs3d.kcl"), "\n".join(lines + ["EXIT:", ""]))
        self.assertEqual(rc, 0, out)
        self.assertTrue(os.path.exists(scene), out)

        viewer = ViewerRun()
        self.addCleanup(viewer.cleanup)
        viewer.start(scene)
        shot = os.path.join(viewer.home, "log.png")

        def red_share():
            if subprocess.run(["import", "-window", "root", shot], env=viewer.env(), capture_output=True).returncode:
                return 0
            out = subprocess.run(["convert", shot, "-fuzz", "25%", "-fill", "black", "+opaque", "red", "-fill", "white",
                                  "-opaque", "red", "-format", "%[fx:mean]", "info:"],
                                 capture_output=True, text=True).stdout
            try:
                return float(out) if float(out) > 0.0005 else 0
            except ValueError:
                return 0

        self.assertTrue(poll(red_share), "no red aquifer column on the screen")
        status, output = viewer.terminate()
        self.assertEqual(status, 0, output)


if __name__ == "__main__":
    unittest.main()
