"""The layouts that the striplog layout designers save, given to OV2006 as
DEFINE: lines of a command file run with /HIDE, without any window:
STRIPLOG_2D draws the columns in the order of their *_COLUMN_POSITION keys
(the outside plot decoder reads the column titles' places), STRIPLOG_3D and
LOG_FENCE put each column at its LOG3D offset direction and distance
(Python's XML parser reads the cylinders of the scene), and the settings
file that the run saves holds the keys as written (configparser)."""
import configparser
import math
import os
import subprocess
import unittest
import xml.etree.ElementTree as ET

from ov_run import FixtureProjectRuns

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DTD = os.path.join(SOURCE, "app", "vistrex3d2006", "Vistrex3D2006.dtd")

# A diagram size of 1000: one per cent is 10 units.
COMMON = [("GENERAL", "DIAGRAM_UNIT_SCHEME", "3"), ("GENERAL", "CUSTOM_DIAGRAM_SIZE", "1000"),
          ("GENERAL", "2D_DISPLAY", "no"), ("GENERAL", "3D_DISPLAY", "no"), ("GENERAL", "BOREHOLE_NAME", "BH-1"),
          ("LOG_OPS", "AUTOMATIC_RESOLUTION", "no"), ("LOG_OPS", "RESOLUTION", "5"), ("LOG_CLIP", "ACTIVE", "no")]

# The 2D layout as the designer packs it after the user dragged the
# Stratigraphy to the left and the Depths between the Axis and the
# Lithology: left edges 25, 44, 63 and 68 (panel widths 19, 19, 5).
LAYOUT_2D = [("STRAT", 25), ("DEPTHBAR", 44), ("AXIS", 63), ("LITH", 68)]
TITLES_2D = {"STRAT": "Strat column", "DEPTHBAR": "Depth column", "LITH": "Lith column"}
OFF_2D = ["LITH_TEXT", "STRAT_TEXT", "CONSTRUCTION", "CONSTRUCTION_TEXT", "IDATA_1", "IDATA_1_TEXT", "IDATA_2",
          "IDATA_2_TEXT", "IDATA_3", "IDATA_3_TEXT", "IDATA_4", "IDATA_4_TEXT", "PDATA_1", "PDATA_2", "PDATA_3",
          "PDATA_4", "FRACTURES", "FRACTURE_TEXT", "AQUIFERS", "AQUIFER_TEXT", "VECTORS", "VECTOR_TEXT", "BITMAPS",
          "PATTERNS", "PATTERN_TEXT", "SYMBOLS", "SYMBOL_TEXT"]

# The 3D layout as handles leave it: direction, distance and radius in
# LOG3D units (per cent of the project size). The lithology was snapped
# to 45 degrees; the stratigraphy and the construction were aligned at
# 180 degrees, 1.5 apart after the depth labels on the axis.
LAYOUT_3D = {"LITH": (45, 2.5, 0.85), "STRAT": (180, 1.5, 0.5), "CONSTRUCTION": (180, 3.0, 0.5)}
OFF_3D = ["DEPTHBAR", "IDATA_1", "IDATA_2", "IDATA_3", "IDATA_4", "PDATA_1", "PDATA_2", "PDATA_3", "PDATA_4",
          "FRACTURE", "AQUIFER", "VECTOR", "BITMAP", "PATTERN", "SYMBOL"]
COLLAR = (100.0, 100.0)  # BH-1 of the fixture, vertical
# Solid interval fills, so that the lithology and stratigraphy are drawn
# as cylinders.
EXTRA_SQL = ["SQL:", "UPDATE LithType SET FillPercent = 100;", "UPDATE StratType SET FillPercent = 100;", "SQL-END"]


def designer_settings():
    lines = [("LOG2D", "PLOT_TITLE", "no"), ("LOG2D", "VIEW_DIRECTION", "0")]
    for stem, left in LAYOUT_2D:
        lines += [("LOG2D", "PLOT_" + stem, "yes"), ("LOG2D", stem + "_COLUMN_POSITION", str(left))]
        if stem != "AXIS":
            lines += [("LOG2D", stem + "_COLUMN_WIDTH", "2"), ("LOG2D", stem + "_COLUMN_MARGIN", "0"),
                      ("LOG2D", stem + "_COLUMN_TITLE", TITLES_2D[stem])]
    lines += [("LOG2D", "PLOT_" + stem, "no") for stem in OFF_2D]
    lines += [("LOG3D", "PLOT_TITLE", "no"), ("LOG3D", "PLOT_AXIS", "yes"), ("LOG3D", "AXIS_POLYLINE", "no")]
    for stem, (direction, distance, radius) in LAYOUT_3D.items():
        lines += [("LOG3D", stem + "_PLOT", "yes"), ("LOG3D", stem + "_OFFSET_DIRECTION", str(direction)),
                  ("LOG3D", stem + "_OFFSET_DISTANCE", str(distance)), ("LOG3D", stem + "_COLUMN_RADIUS", str(radius))]
    lines += [("LOG3D", stem + "_PLOT", "no") for stem in OFF_3D]
    return lines


def group(parent, name):
    return [g for g in parent.iter("GROUP") if g.get("Name") == name]


class StriplogDesignerLayouts(FixtureProjectRuns, unittest.TestCase):
    def setUp(self):
        self.set_up_fixture_runs()

    def test_the_saved_layouts_order_the_2d_columns_and_place_the_3d_columns(self):
        plot = os.path.join(self.project, "designers.vs6")
        scenes = {"STRIPLOG_3D": os.path.join(self.project, "designers_single.xml"),
                  "LOG_FENCE": os.path.join(self.project, "designers_fence.xml")}
        lines = EXTRA_SQL + ["DEFINE: %s %s %s" % s for s in COMMON + designer_settings()]
        lines += ["DEFINE: GENERAL 2D_OUTPUT " + plot, "EXECUTE: STRIPLOG_2D"]
        for command, scene in scenes.items():
            lines += ["DEFINE: GENERAL BOREHOLE_NAME BH-1", "DEFINE: GENERAL 3D_OUTPUT " + scene, "EXECUTE: " + command]
        log = self.run_fixture_commands(lines)
        self.assertEqual([line for line in log if "Error" in line], [])

        # The settings file holds the layout keys as the run defined them.
        ini = configparser.ConfigParser(interpolation=None, strict=False)
        ini.optionxform = str
        ini.read(os.path.join(self.run_.user_folder, "MenuSettings.ini"), encoding="utf-8")
        for stem, left in LAYOUT_2D:
            self.assertEqual(ini["LOG2D"]["PLOT_" + stem], "1")
            self.assertEqual(int(ini["LOG2D"][stem + "_COLUMN_POSITION"]), left)
        for stem, (direction, distance, radius) in LAYOUT_3D.items():
            self.assertAlmostEqual(float(ini["LOG3D"][stem + "_OFFSET_DIRECTION"]), direction)
            self.assertAlmostEqual(float(ini["LOG3D"][stem + "_OFFSET_DISTANCE"]), distance)
            self.assertAlmostEqual(float(ini["LOG3D"][stem + "_COLUMN_RADIUS"]), radius)

        # STRIPLOG_2D: the column titles stand left to right in the order
        # of the positions, each column 20 units wide.
        titles = {r["fields"]["text"]: r["fields"]["x"] for r in self.decode_plot(plot)
                  if r.get("kind") == "text" and r["fields"]["text"] in TITLES_2D.values()}
        self.assertEqual(sorted(titles, key=titles.get), [TITLES_2D[s] for s, _ in LAYOUT_2D if s != "AXIS"])
        xs = sorted(titles.values())
        for a, b in zip(xs, xs[1:]):
            self.assertAlmostEqual(b - a, 20, places=4)

        # STRIPLOG_3D and LOG_FENCE: each column's cylinders stand at its
        # direction and distance from the vertical hole (10 units a per cent).
        names = {"LITH": "Lithology", "STRAT": "Stratigraphy", "CONSTRUCTION": "Well Construction"}
        for command, scene in scenes.items():
            done = subprocess.run(["xmllint", "--noout", "--nonet", "--dtdvalid", DTD, scene],
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            self.assertEqual(done.returncode, 0, done.stdout.decode(errors="replace"))
            root = ET.parse(scene).getroot()
            hole = group(root, "BH-1")
            self.assertEqual(len(hole), 1, command)
            for stem, (direction, distance, radius) in LAYOUT_3D.items():
                columns = group(hole[0], names[stem])
                self.assertEqual(len(columns), 1, (command, stem))
                expected = (COLLAR[0] + 10 * distance * math.sin(math.radians(direction)),
                            COLLAR[1] + 10 * distance * math.cos(math.radians(direction)))
                # The column's title stands on its axis.
                title = [t for t in columns[0].iter("TEXT_DATA") if t.findtext("CAPTION") == names[stem]]
                self.assertEqual(len(title), 1, (command, stem))
                for v in title[0].iter("VERTEX_3D"):
                    self.assertAlmostEqual(float(v.findtext("X")), expected[0], places=3, msg=(command, stem))
                    self.assertAlmostEqual(float(v.findtext("Y")), expected[1], places=3, msg=(command, stem))
                cylinders = list(columns[0].iter("CYLINDER"))
                self.assertTrue(cylinders, (command, stem))
                for cylinder in cylinders:
                    for v in cylinder.iter("VERTEX_3D"):
                        self.assertAlmostEqual(float(v.findtext("X")), expected[0], places=3, msg=(command, stem))
                        self.assertAlmostEqual(float(v.findtext("Y")), expected[1], places=3, msg=(command, stem))
                    # The construction's radii follow its diameters.
                    if stem != "CONSTRUCTION":
                        self.assertAlmostEqual(float(cylinder.findtext("RADIUS")), 10 * radius, places=4)
            # The columns that the layout leaves off are not in the scene.
            self.assertEqual(group(hole[0], "Depth Bar"), [])


if __name__ == "__main__":
    unittest.main()
