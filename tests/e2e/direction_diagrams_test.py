"""OV2006 running URCHINGRAM and PRISMGRAM from a command file (/HIDE) on
a datasheet of directions: each scene is validated by xmllint against the
viewer's DTD, and Python's XML parser checks the row groups and the arrow
and wedge points against trigonometry worked here (x = L cos i sin a,
y = L cos i cos a, z = L sin i)."""
import math
import os
import subprocess
import unittest
import xml.etree.ElementTree as ET

from ov_run import ProgramRun, decimal_point

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DTD = os.path.join(SOURCE, "app", "vistrex3d2006", "Vistrex3D2006.dtd")


def along(azimuth, inclination, length):
    a, i = math.radians(azimuth), math.radians(inclination)
    return (length * math.cos(i) * math.sin(a), length * math.cos(i) * math.cos(a), length * math.sin(i))


def points(element):
    return [tuple(float(v.findtext(axis)) for axis in "XYZ") for v in element.iter("VERTEX_3D")]


class DirectionDiagrams(unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.folder = os.path.join(self.run_.home, "Directions")
        os.makedirs(self.folder)
        self.point = decimal_point()

    def path(self, name):
        return os.path.join(self.folder, name)

    def number(self, text):
        return text.replace(".", self.point)

    def run_scene(self, command, rows, settings):
        with open(self.path("sheet.atd"), "w", newline="") as f:
            f.write("".join("\t".join(self.number(cell) for cell in row) + "\r\n" for row in rows))
        scene = self.path(command.lower() + ".xml")
        lines = ["PROJECT: " + self.folder, "DEFINE: GENERAL 3D_DISPLAY F", "DEFINE: GENERAL 3D_OUTPUT " + scene,
                 "DEFINE: CAGE PLOT_CAGE F", "DATASHEET: " + self.path("sheet.atd")]
        # Command files write reals with "." whatever the locale; the
        # datasheet's cells follow the locale.
        lines += ["DEFINE: %s %s %s" % (command, key, value) for key, value in settings.items()]
        lines += ["EXECUTE: " + command, "EXIT:", ""]
        log = os.path.join(self.run_.user_folder, "OV2006_Log.txt")
        if os.path.exists(log):
            os.remove(log)
        rc, out, _ = self.run_.run_command_file(self.path("run.kcl"), "\n".join(lines), timeout=60)
        self.assertEqual(rc, 0, out)
        done = subprocess.run(["xmllint", "--noout", "--nonet", "--dtdvalid", DTD, scene],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.assertEqual(done.returncode, 0, done.stdout.decode(errors="replace"))
        return ET.parse(scene).getroot()

    def group(self, root, name):
        found = [g for g in root.iter("GROUP") if g.get("Name") == name]
        self.assertEqual(len(found), 1, name)
        return found[0]

    def assert_points(self, actual, expected):
        self.assertEqual(len(actual), len(expected))
        for p, q in zip(actual, expected):
            for a, b in zip(p, q):
                self.assertAlmostEqual(a, b, places=5)

    def test_urchingram_arrows_and_their_opposites(self):
        rows = [["Colour", "Direction", "Inclination", "Length"],
                ["255", "200", "-30", "10"],
                ["65280", "45", "60", "4"],
                ["255", "90", "", "5"]]
        root = self.run_scene("URCHINGRAM", rows, {
            "COLOR_COLUMN": "1", "DIRECTION_COLUMN": "2", "INCLINATION_COLUMN": "3", "LENGTH_COLUMN": "4",
            "GROUP_NAME": "Urchin", "MULTIPLIER": "2", "FIXED_COLOR": "F", "COLOR": "0", "AUTOMATIC_COLOR": "F",
            "TUBE_RADIUS": "0.1", "CONE_RADIUS": "0.4", "CONE_HEIGHT": "3", "BIDIRECTIONAL": "T"})
        urchin = self.group(root, "Urchin")
        self.assertEqual(len(list(urchin.iter("CYLINDERS"))), 4)
        # Group names are the same in every locale.
        row = self.group(urchin, "Azi=200.0 Inc=-30.0")
        tubes, cones = list(row.iter("CYLINDERS")), list(row.iter("CONES"))
        self.assert_points(points(tubes[0]), [(0, 0, 0), along(200, -30, 20)])
        self.assert_points(points(cones[0]), [along(200, -30, 20), along(200, -30, 23)])
        self.assertEqual(tubes[0].find("CYLINDER").findtext("RADIUS"), "0.100000")
        self.assertEqual(cones[0].findtext("RADIUS"), "0.400000")
        # The opposite arrow: direction 20, inclination 30.
        self.assert_points(points(tubes[1]), [(0, 0, 0), along(20, 30, 20)])
        colour = tubes[0].find("CYLINDER").find("COLOR")
        self.assertEqual((colour.get("Red"), colour.get("Green"), colour.get("Blue")), ("255", "0", "0"))
        row = self.group(urchin, "Azi=45.0 Inc=60.0")
        self.assert_points(points(list(row.iter("CYLINDERS"))[1]), [(0, 0, 0), along(225, -60, 8)])

    def test_prismgram_wedges_flat_and_bevelled(self):
        rows = [["Colour", "MinInc", "MaxInc", "MinAzi", "MaxAzi", "Length"],
                ["255", "10", "30", "200", "220", "5"]]
        settings = {"COLOR_COLUMN": "1", "MIN_INCLINATION_COLUMN": "2", "MAX_INCLINATION_COLUMN": "3",
                    "MIN_AZIMUTH_COLUMN": "4", "MAX_AZIMUTH_COLUMN": "5", "LENGTH_COLUMN": "6",
                    "GROUP_NAME": "Prisms", "MULTIPLIER": "2", "FIXED_COLOR": "T", "COLOR": "16711680",
                    "AUTOMATIC_COLOR": "F", "BIDIRECTIONAL": "T", "BEVEL_TOP": "F", "BEVEL_FACTOR": "1.5"}
        root = self.run_scene("PRISMGRAM", rows, settings)
        name = "Inc=10.0 to 30.0 Azi=200.0 to 220.0"
        triangles = list(self.group(self.group(root, "Prisms"), name).iter("TRIANGLE"))
        self.assertEqual(len(triangles), 12)
        p1, p2, p3, p4 = along(200, 10, 10), along(200, 30, 10), along(220, 30, 10), along(220, 10, 10)
        self.assert_points(points(triangles[0]), [(0, 0, 0), p1, p2])
        self.assert_points(points(triangles[5]), [p1, p3, p4])
        # The mirror spans 20 to 40 at inclinations -10 to -30.
        self.assert_points(points(triangles[6]), [(0, 0, 0), along(20, -10, 10), along(20, -30, 10)])
        colour = triangles[0].find("COLOR")
        self.assertEqual((colour.get("Red"), colour.get("Green"), colour.get("Blue")), ("0", "0", "255"))

        settings.update({"BIDIRECTIONAL": "F", "BEVEL_TOP": "T"})
        root = self.run_scene("PRISMGRAM", rows, settings)
        triangles = list(self.group(root, name).iter("TRIANGLE"))
        self.assertEqual(len(triangles), 8)
        self.assert_points(points(triangles[4]), [along(210, 20, 15), p1, p2])


if __name__ == "__main__":
    unittest.main()
