"""OV2006 running the 3D object commands of the utilities mode from one
command file (objects.kcl /HIDE), each on a datasheet written here with
rows the command must draw and rows it must skip (a title line, a cell
that is no number, a missing picture). Every scene is validated by
xmllint against the viewer's DTD, and Python's XML parser finds one
object per drawn row at the row's coordinates (tube ends, sphere centres
and radii, panel and picture corners, pointer tips worked out by
trigonometry, tank ends, disc centres and plunges, path chains, the
perimeter strip). EZMAP's plot is read back by the outside plot decoder.
A column option beyond the datasheet is refused with a message and no
scene, and its line fails."""
import json
import math
import os
import re
import struct
import subprocess
import unittest
import xml.etree.ElementTree as ET

from grid_map_test import write_grid
from ov_run import ProgramRun, decimal_point

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
DTD = os.path.join(SOURCE, "app", "vistrex3d2006", "Vistrex3D2006.dtd")
DECODER = os.path.join(HERE, "..", "plotfile", "decode_plot.py")


def vertices(element):
    return [tuple(float(v.findtext(axis)) for axis in "XYZ") for v in element.iter("VERTEX_3D")]


def along(base, azimuth, inclination, length):
    a, i = math.radians(azimuth), math.radians(inclination)
    return (base[0] + length * math.cos(i) * math.sin(a), base[1] + length * math.cos(i) * math.cos(a),
            base[2] + length * math.sin(i))


def write_bmp(path):
    """A 2 x 2 24-bit BMP picture."""
    row = b"\x00\x00\xff\xff\xff\xff" + b"\x00\x00"
    pixels = row * 2
    header = b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, 2, 2, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


# command: (datasheet rows, settings)
CASES = {
    "TUBES": ([["ID", "X1", "Y1", "Z1", "X2", "Y2", "Z2", "Colour"],
               ["T1", "0", "0", "0", "10", "0", "5.5", "255"],
               ["T2", "1", "2", "3", "4", "5", "6", ""],
               ["bad", "1", "x", "3", "4", "5", "6", "0"]],
              {"ID_COLUMN": 1, "X1_COLUMN": 2, "Y1_COLUMN": 3, "Z1_COLUMN": 4, "X2_COLUMN": 5, "Y2_COLUMN": 6,
               "Z2_COLUMN": 7, "COLOR_COLUMN": 8, "GROUP_NAME": "Pipes", "RADIUS": 0.75}),
    "SPHERES": ([["X", "Y", "Z", "H", "V", "Colour"],
                 ["10", "20", "30", "2", "4", "255"],
                 ["1", "2", "3", "", "1", "255"],
                 ["-5", "5.25", "0", "1", "1", "65280"]],
                {"X_COLUMN": 1, "Y_COLUMN": 2, "Z_COLUMN": 3, "UNIFORM_RADIUS": "F", "RADIUS": 9,
                 "HRADIUS_COLUMN": 4, "HSCALER": 1.5, "VRADIUS_COLUMN": 5, "VSCACLER": 0.5,
                 "GROUP_NAME": "Balls", "VARIABLE_COLORS": "T", "COLOR_COLUMN": 6, "COLOR": 0}),
    "V_PANELS": ([["Name", "File", "X1", "Y1", "Z1", "X2", "Y2", "Z2"],
                  ["P1", "pic.bmp", "0", "0", "-10", "30", "40", "5"],
                  ["P2", "", "0", "0", "0", "1", "1", "1"],
                  ["P3", "pic.bmp", "0", "zero", "0", "1", "1", "1"]],
                 {"NAME_COLUMN": 1, "FILE_COLUMN": 2, "X1_COLUMN": 3, "Y1_COLUMN": 4, "Z1_COLUMN": 5,
                  "X2_COLUMN": 6, "Y2_COLUMN": 7, "Z2_COLUMN": 8, "GROUP_NAME": "Walls", "TRANSPARENT": "F",
                  "TRANSPARENT_COLOR": 0}),
    "H_PANELS": ([["Name", "File"] + ["X%d Y%d Z%d" % (k, k, k) for k in range(1, 13)],
                  ["Floor", "pic.bmp", "0", "0", "1", "0", "10", "2", "20", "10", "3", "20", "0", "4"],
                  ["Gap", "pic.bmp", "0", "0", "1", "0", "10", "2", "20", "10", "3", "20", "0", ""]],
                 dict({"NAME_COLUMN": 1, "FILE_COLUMN": 2, "GROUP_NAME": "Floors", "TRANSPARENT": "F",
                       "TRANSPARENT_COLOR": 0},
                      **{"%s%d_COLUMN" % (axis, k): 3 + 3 * (k - 1) + a
                         for k in range(1, 5) for a, axis in enumerate("XYZ")})),
    "H_TANKS": ([["ID", "X1", "Y1", "X2", "Y2", "Z", "R", "Colour"],
                 ["H1", "0", "0", "50", "0", "10", "3", "255"],
                 ["H2", "0", "0", "50", "0", "10", "", "255"]],
                {"ID_COLUMN": 1, "X1_COLUMN": 2, "Y1_COLUMN": 3, "X2_COLUMN": 4, "Y2_COLUMN": 5, "Z_COLUMN": 6,
                 "RADIUS_COLUMN": 7, "COLOR_COLUMN": 8, "GROUP_NAME": "Lying", "PLOT_LABELS": "F",
                 "FONT": "Arial/10/0"}),
    "V_TANKS": ([["ID", "X", "Y", "Z", "R", "H", "Colour"],
                 ["V1", "5", "6", "7", "2", "12", "255"],
                 ["V2", "5", "6", "7", "2", "-", "255"]],
                {"ID_COLUMN": 1, "X_COLUMN": 2, "Y_COLUMN": 3, "Z_COLUMN": 4, "RADIUS_COLUMN": 5,
                 "HEIGHT_COLUMN": 6, "COLOR_COLUMN": 7, "GROUP_NAME": "Standing", "PLOT_LABELS": "F",
                 "FONT": "Arial/10/0"}),
    "POINTERS": ([["ID", "X", "Y", "Z", "Dir", "Inc", "Len", "Colour"],
                  ["A", "100", "200", "50", "135", "-30", "4", "255"],
                  ["B", "0", "0", "0", "", "10", "4", "255"],
                  ["C", "0", "0", "0", "270", "45", "2.5", "255"]],
                 {"ID_COLUMN": 1, "X_COLUMN": 2, "Y_COLUMN": 3, "Z_COLUMN": 4, "DIRECTION_COLUMN": 5,
                  "INCLINATION_COLUMN": 6, "LENGTH_COLUMN": 7, "COLOR_COLUMN": 8, "GROUP_NAME": "Arrows",
                  "FIXED_LENGTH": "F", "LENGTH": 1, "MULTIPLIER": 10, "FIXED_COLOR": "F", "COLOR": 0,
                  "AUTOMATIC_COLOR": "F", "TUBE_RADIUS": 0.1, "CONE_RADIUS": 0.2, "CONE_HEIGHT": 0.5,
                  "PLOT_LABELS": "F", "FONT": "Arial/10/0", "X_OFFSET": 0, "Y_OFFSET": 0, "Z_OFFSET": 0}),
    "DISC_PLOT": ([["ID", "X", "Y", "Z", "Dir", "Dip", "R"],
                   ["D1", "1", "2", "3", "45", "60", "2"],
                   ["D2", "1", "2", "3", "45", "steep", "2"]],
                  {"TITLE_COLUMN": 1, "X_COLUMN": 2, "Y_COLUMN": 3, "Z_COLUMN": 4, "DIRECTION_COLUMN": 5,
                   "DIP_COLUMN": 6, "RADIUS_COLUMN": 7, "APERTURE_COLUMN": 8, "COLOR_COLUMN": 9,
                   "GROUP_NAME": "Fractures", "FIXED_RADII": "F", "RADIUS": 1, "RADIUS_MULTIPLIER": 3,
                   "FIXED_APERTURE": "T", "APERTURE": 0.5, "FIXED_COLOR": "T", "COLOR": 255}),
    "FLOWLINES": ([["Path", "X", "Y", "Z", "Colour"],
                   ["3", "0", "0", "0", "255"], ["3", "10", "0", "-1", "255"], ["5", "0", "10", "0", "255"],
                   ["5", "0", "20", "0", "255"], ["3", "50", "50", "0", "255"]],
                  {"PATH_COLUMN": 1, "X_COLUMN": 2, "Y_COLUMN": 3, "Z_COLUMN": 4, "COLOR_COLUMN": 5,
                   "RADIUS": 0.25}),
    "PERIMETER_3D": ([["X", "Y"], ["0", "0"], ["100", "0"], ["100", "n/a"], ["100", "100"]],
                     {"X_COLUMN": 1, "Y_COLUMN": 2, "Z_MIN": -20, "Z_MAX": 15, "COLOR": 255}),
    "TRIANGLES_3D": ([["Name", "Colour", "X1", "Y1", "Z1", "X2", "Y2", "Z2", "X3", "Y3", "Z3"],
                      ["a", "255", "0", "0", "0", "10", "0", "1", "0", "10", "2"],
                      ["b", "255", "0", "0", "0", "10", "0", "1", "0", "10", ""]],
                     {"TITLE_COLUMN": 1, "COLOR_COLUMN": 2, "X1_COLUMN": 3, "Y1_COLUMN": 4, "Z1_COLUMN": 5,
                      "X2_COLUMN": 6, "Y2_COLUMN": 7, "Z2_COLUMN": 8, "X3_COLUMN": 9, "Y3_COLUMN": 10,
                      "Z3_COLUMN": 11, "THICKNESS": 1}),
    "PIC_CUBE": ([["Name", "X", "Y", "Z", "Top"], ["Box", "10", "20", "30", "pic.bmp"],
                  ["Nowhere", "10", "", "30", "pic.bmp"]],
                 {"TITLE_COLUMN": 1, "X_COLUMN": 2, "Y_COLUMN": 3, "Z_COLUMN": 4, "TOP_COLUMN": 5, "BASE_COLUMN": 6,
                  "WEST_COLUMN": 6, "EAST_COLUMN": 6, "SOUTH_COLUMN": 6, "NORTH_COLUMN": 6, "WIDTH_COLUMN": 6,
                  "DEPTH_COLUMN": 6, "HEIGHT_COLUMN": 6, "GROUP_NAME": "Cubes", "FIXED_DIMENSIONS": "T",
                  "WIDTH": 4, "DEPTH": 6, "HEIGHT": 8, "TRANSPARENT": "F", "TRANSPARENT_COLOR": 0}),
}
SECTIONS = {"FLOWLINES": "FLOWLINE", "PIC_CUBE": "PICCUBE", "TRIANGLES_3D": "3D_TRIANGLES"}


class SceneObjects(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.run_ = ProgramRun(os.environ["OV2006"])
        # Runs even when the set-up fails, so nothing is left behind.
        cls.addClassCleanup(cls.run_.cleanup)
        cls.folder = os.path.join(cls.run_.home, "Objects")
        os.makedirs(cls.folder)
        cls.point = decimal_point()
        write_bmp(cls.path("pic.bmp"))
        write_grid(cls.path("ground.grd"), 0, 0, 10, [[float(i + j) for j in range(3)] for i in range(4)])
        lines = ["PROJECT: " + cls.folder, "DIMENSIONS: 0 100 10 0 100 10",
                 "DEFINE: GENERAL 3D_DISPLAY F", "DEFINE: GENERAL 2D_DISPLAY F", "DEFINE: CAGE PLOT_CAGE F"]
        for command, (rows, settings) in CASES.items():
            sheet = cls.path(command.lower() + ".atd")
            with open(sheet, "w", newline="") as f:
                f.write("".join("\t".join(cls.cell(c) for c in row) + "\r\n" for row in rows))
            section = SECTIONS.get(command, command)
            lines += ["DATASHEET: " + sheet, "DEFINE: GENERAL 3D_OUTPUT " + cls.scene_of(command)]
            lines += ["DEFINE: %s %s %s" % (section, k, v) for k, v in settings.items()]
            lines.append("EXECUTE: " + command)
        lines += ["DEFINE: FLOAT LAYER_NAME Floating", "DEFINE: FLOAT FILE_NAME pic.bmp",
                  "DEFINE: FLOAT ELEVATION 12.5", "DEFINE: FLOAT TRANSPARENT F"]
        lines += ["DEFINE: FLOAT %s%d %s" % (axis, k + 1, v)
                  for k, p in enumerate([(0, 0), (0, 40), (30, 40), (30, 0)]) for axis, v in zip("XY", p)]
        lines += ["DEFINE: GENERAL 3D_OUTPUT " + cls.scene_of("FLOAT"), "EXECUTE: FLOAT"]
        lines += ["DEFINE: DRAPE LAYER_NAME Draped", "DEFINE: DRAPE IMAGE_NAME pic.bmp",
                  "DEFINE: DRAPE GRID_NAME ground.grd", "DEFINE: DRAPE VERTICAL_OFFSET 0",
                  "DEFINE: DRAPE TRANSPARENT F", "DEFINE: GENERAL 3D_OUTPUT " + cls.scene_of("DRAPE"),
                  "EXECUTE: DRAPE"]
        # A column beyond the datasheet's last: no scene, a message.
        lines += ["DATASHEET: " + cls.path("tubes.atd"), "DEFINE: TUBES Z2_COLUMN 150",
                  "DEFINE: GENERAL 3D_OUTPUT " + cls.path("refused.xml"), "EXECUTE: TUBES"]
        # EZMAP on a triangle of points into the batch plot file.
        with open(cls.path("points.atd"), "w", newline="") as f:
            f.write("".join("%s\t%s\t%s\r\n" % p for p in [("0", "0", "0"), ("100", "0", "10"), ("0", "100", "20"),
                                                            ("100", "100", "30"), ("50", "40", "15")]))
        lines += ["DATASHEET: " + cls.path("points.atd"), "DEFINE: MAP X_COLUMN 1", "DEFINE: MAP Y_COLUMN 2",
                  "DEFINE: MAP Z_COLUMN 3", "DEFINE: CONTOURS CONFIRM F", "DEFINE: COLORFILL CONFIRM_INTERVAL F",
                  "DEFINE: GENERAL 2D_OUTPUT " + cls.path("ezmap.vs6"), "EXECUTE: EZMAP"]
        log = os.path.join(cls.run_.user_folder, "OV2006_Log.txt")
        rc, out, cls.log = cls.run_.run_command_file(cls.path("objects.kcl"), "\n".join(lines + ["EXIT:", ""]),
                                                     timeout=110)
        # The refused TUBES line fails, so the /HIDE run ends with status 1.
        assert rc == 1, out
        assert os.path.exists(log)

    @classmethod
    def path(cls, name):
        return os.path.join(cls.folder, name)

    @classmethod
    def cell(cls, text):
        """Numbers in datasheet cells follow the locale; other texts stay."""
        return text.replace(".", cls.point) if re.fullmatch(r"-?\d+\.\d+", text) else text

    @classmethod
    def scene_of(cls, command):
        return cls.path(command.lower() + ".xml")

    def scene(self, command):
        path = self.scene_of(command)
        self.assertTrue(os.path.exists(path), "%s wrote no scene:\n%s" % (command, self.log[-3000:]))
        done = subprocess.run(["xmllint", "--noout", "--nonet", "--dtdvalid", DTD, path],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.assertEqual(done.returncode, 0, done.stdout.decode(errors="replace"))
        return ET.parse(path).getroot()

    def group(self, root, name):
        found = [g for g in root.iter("GROUP") if g.get("Name") == name]
        self.assertEqual(len(found), 1, name)
        return found[0]

    def assert_points(self, actual, expected, places=5):
        self.assertEqual(len(actual), len(expected), actual)
        for p, q in zip(actual, expected):
            for a, b in zip(p, q):
                self.assertAlmostEqual(a, b, places=places, msg="%r against %r" % (actual, expected))

    def test_tubes_run_between_their_two_ends(self):
        group = self.group(self.scene("TUBES"), "Pipes")
        tubes = list(group.iter("CYLINDERS"))
        self.assertEqual([t.findtext("NAME") for t in tubes], ["T1", "T2"])
        self.assert_points(vertices(tubes[0]), [(0, 0, 0), (10, 0, 5.5)])
        self.assert_points(vertices(tubes[1]), [(1, 2, 3), (4, 5, 6)])
        self.assertAlmostEqual(float(tubes[0].find("CYLINDER").findtext("RADIUS")), 0.75)
        red = tubes[0].find("CYLINDER").find("COLOR")
        self.assertEqual((red.get("Red"), red.get("Green"), red.get("Blue")), ("255", "0", "0"))

    def test_spheres_at_their_centres_with_scaled_radii(self):
        spheres = list(self.scene("SPHERES").iter("SPHERE"))
        self.assertEqual(len(spheres), 2)
        self.assert_points([vertices(s)[0] for s in spheres], [(10, 20, 30), (-5, 5.25, 0)])
        self.assertEqual([[float(r.text) for r in s.findall("RADIUS")] for s in spheres], [[3.0, 2.0], [1.5, 0.5]])
        green = spheres[1].find("COLOR")
        self.assertEqual(green.get("Green"), "255")

    def test_vertical_panels_stand_between_their_elevations(self):
        bitmaps = list(self.group(self.scene("V_PANELS"), "Walls").iter("BITMAP"))
        self.assertEqual([b.findtext("NAME") for b in bitmaps], ["P1"])
        self.assertEqual(bitmaps[0].findtext("BITMAP_NAME"), "pic.bmp")
        self.assert_points(vertices(bitmaps[0]), [(30, 40, 5), (0, 0, 5), (0, 0, -10), (30, 40, -10)])

    def test_horizontal_panels_lie_on_their_four_corners(self):
        bitmaps = list(self.group(self.scene("H_PANELS"), "Floors").iter("BITMAP"))
        self.assertEqual([b.findtext("NAME") for b in bitmaps], ["Floor"])
        # The rectangle runs corner 3, 2, 1, 4.
        self.assert_points(vertices(bitmaps[0]), [(20, 10, 3), (0, 10, 2), (0, 0, 1), (20, 0, 4)])

    def test_tanks_at_their_ends_and_bases(self):
        tanks = list(self.group(self.scene("H_TANKS"), "Lying").iter("HTANK"))
        self.assertEqual(len(tanks), 1)
        self.assert_points(vertices(tanks[0]), [(0, 0, 10), (50, 0, 10)])
        self.assertAlmostEqual(float(tanks[0].findtext("RADIUS")), 3)
        tanks = list(self.group(self.scene("V_TANKS"), "Standing").iter("VTANK"))
        self.assertEqual(len(tanks), 1)
        self.assert_points(vertices(tanks[0]), [(5, 6, 7)])
        self.assertEqual((float(tanks[0].findtext("RADIUS")), float(tanks[0].findtext("HEIGHT"))), (2.0, 12.0))

    def test_pointers_reach_along_their_direction(self):
        group = self.group(self.scene("POINTERS"), "Arrows")
        cones = list(group.iter("CONE"))
        self.assertEqual(len(cones), 2)
        tubes = list(group.iter("CYLINDER"))
        for tube, cone, base, azimuth, inclination, length in zip(
                tubes, cones, [(100, 200, 50), (0, 0, 0)], [135, 270], [-30, 45], [40, 25]):
            self.assert_points(vertices(tube)[:1], [base])
            self.assert_points(vertices(cone.find("TOP")), [along(base, azimuth, inclination, length)])
            # The shaft ends where the cone begins, on the same line.
            shaft_end = vertices(tube)[1]
            self.assert_points(vertices(cone.find("BASE")), [shaft_end])
            self.assertAlmostEqual(math.dist(base, shaft_end) + math.dist(shaft_end, vertices(cone.find("TOP"))[0]),
                                   length, places=5)

    def test_discs_take_the_cell_radius_and_the_fixed_aperture(self):
        disks = list(self.group(self.scene("DISC_PLOT"), "Fractures").iter("DISK"))
        self.assertEqual(len(disks), 1)
        d = disks[0]
        self.assert_points(vertices(d), [(1, 2, 3)])
        self.assertEqual([float(d.findtext(k)) for k in ("AZIMUTH", "PLUNGE", "RADIUS", "THICKNESS")],
                         [45.0, 30.0, 6.0, 0.5])

    def test_flow_paths_are_chains_split_where_the_number_changes(self):
        paths = list(self.group(self.scene("FLOWLINES"), "Flowlines").iter("CYLINDERS"))
        self.assertEqual([p.findtext("NAME") for p in paths], ["Path# 3", "Path# 5", "Path# 3"])
        self.assertEqual([len(p.findall("CYLINDER")) for p in paths], [1, 1, 0])
        self.assert_points(vertices(paths[0]), [(0, 0, 0), (10, 0, -1)])
        self.assert_points(vertices(paths[1]), [(0, 10, 0), (0, 20, 0)])
        # The title line has a path cell but no point: left out and named.
        self.assertIn("FLOWLINES left out 1 row(s) whose X, Y or Z is not a number; the first is row 1, column 2.",
                      self.log)

    def test_the_perimeter_is_a_curtain_between_the_two_elevations(self):
        strips = [t for t in self.scene("PERIMETER_3D").iter("TRI_LIST") if t.findtext("NAME") == "Perimeter"]
        self.assertEqual(len(strips), 1)
        self.assert_points(vertices(strips[0]), [(0, 0, 15), (0, 0, -20), (100, 0, 15), (100, 0, -20),
                                                 (100, 100, 15), (100, 100, -20)])

    def test_triangles_and_picture_cubes(self):
        triangles = list(self.group(self.scene("TRIANGLES_3D"), "Triangles").iter("TRIANGLE"))
        self.assertEqual(len(triangles), 1)
        self.assert_points(vertices(triangles[0]), [(0, 0, 0), (10, 0, 1), (0, 10, 2)])
        box = self.group(self.group(self.scene("PIC_CUBE"), "Cubes"), "Box")
        faces = list(box.iter("BITMAP"))
        self.assertEqual([f.findtext("NAME") for f in faces], ["Top"])
        self.assert_points(vertices(faces[0]), [(12, 23, 34), (8, 23, 34), (8, 17, 34), (12, 17, 34)])

    def test_floated_and_draped_pictures(self):
        bitmaps = [b for b in self.scene("FLOAT").iter("BITMAP") if b.findtext("NAME") == "Floating"]
        self.assertEqual(len(bitmaps), 1)
        self.assert_points(vertices(bitmaps[0]), [(30, 40, 12.5), (0, 40, 12.5), (0, 0, 12.5), (30, 0, 12.5)])
        drapes = list(self.scene("DRAPE").iter("IMAGE_DRAPE"))
        self.assertEqual(len(drapes), 1)
        self.assertEqual((drapes[0].findtext("NAME"), drapes[0].findtext("BITMAP_NAME"),
                          drapes[0].findtext("GRID_NAME")), ("Draped", "pic.bmp", "ground.grd"))

    def test_a_column_beyond_the_datasheet_writes_no_scene(self):
        self.assertFalse(os.path.exists(self.path("refused.xml")))
        self.assertIn("TUBES Z2_COLUMN 150 is not a data column of the datasheet", self.log)
        # Its line is the one line of the run that failed.
        self.assertEqual(re.findall(r"EXECUTE: (\S+) in line \d+ failed\.", self.log), ["TUBES"])

    def test_ez_map_draws_its_plot(self):
        plot = self.path("ezmap.vs6")
        self.assertTrue(os.path.exists(plot), self.log[-3000:])
        done = subprocess.run(["/usr/bin/python3", DECODER, plot], capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        decoded = json.loads(done.stdout)
        self.assertIsNone(decoded["error"])
        self.assertGreater(len(decoded["records"]), 0)


if __name__ == "__main__":
    unittest.main()
