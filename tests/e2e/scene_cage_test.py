"""End-to-end runs of CAGE and APPEND_3D on the shared fixture project
(tests/data/projects/fixture_project.kcl): xmllint validates each scene
against the viewer's DTD, Python's XML parser checks the cage's line
positions and label groups and the pattern tables; the backup equals the
scene, the group file is gone, and a stand-in viewer beside the program
records how it is started."""
import os
import stat
import subprocess
import time
import unittest
import xml.etree.ElementTree as ET

from ov_run import CommandFileLog, ProgramRun, decimal_point

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DTD = os.path.join(SOURCE, "app", "vistrex3d2006", "Vistrex3D2006.dtd")
FIXTURE = os.path.join(SOURCE, "tests", "data", "projects", "fixture_project.kcl")

# The cage of the CAGE section: x 0..1000 every 300, y 0..600 every 200,
# z 150..260 every 50; south and base faces with lines and labels.
CAGE = {
    "PLOT_CAGE": "yes", "PLOT_PANELS": "no", "PANEL_COLOR": "255", "PLOT_LINES": "yes",
    "LINE_LTYPE": "Solid/1/Black", "PLOT_LABELS": "yes", "FONT": "Arial/10/0", "LABEL_OFFSET": "10",
    "PLOT_LEADERS": "no", "NORTH": "no", "SOUTH": "yes", "WEST": "no", "EAST": "no", "BASE": "yes",
    "TOP": "no", "DIMENSION_METHOD": "0",
    "X_MIN": "0", "X_MAX": "1000", "X_SPACING": "300",
    "Y_MIN": "0", "Y_MAX": "600", "Y_SPACING": "200",
    "Z_MIN": "150", "Z_MAX": "260", "Z_SPACING": "50",
}


def validate(test, path):
    done = subprocess.run(["xmllint", "--noout", "--nonet", "--dtdvalid", DTD, path],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    test.assertEqual(done.returncode, 0, done.stdout.decode(errors="replace"))


def first_vertex(element):
    v = element.find("VERTEX_3D")
    return tuple(float(v.findtext(axis)) for axis in "XYZ")


class SceneCommands(CommandFileLog, unittest.TestCase):
    def setUp(self):
        # The program copied into a folder of its own, beside the data
        # folders of the build and a stand-in viewer that records its
        # arguments, one call a line.
        self.run_ = ProgramRun(os.environ["OV2006"], "OV2006")
        self.addCleanup(self.run_.cleanup)
        built = os.path.dirname(os.path.abspath(os.environ["OV2006"]))
        program = os.path.dirname(self.run_.executable)
        for name in os.listdir(built):
            if os.path.isdir(os.path.join(built, name)) or name.endswith(".dtd"):
                os.symlink(os.path.join(built, name), os.path.join(program, name))
        self.calls = os.path.join(self.run_.home, "viewer_calls.txt")
        viewer = os.path.join(program, "Vistrex3D2006")
        with open(viewer, "w") as f:
            f.write('#!/bin/sh\n{ printf "%%s" "$#"; for a in "$@"; do printf "|%%s" "$a"; done; echo; } >> "%s"\n'
                    % self.calls)
        os.chmod(viewer, os.stat(viewer).st_mode | stat.S_IXUSR)
        self.log = os.path.join(self.run_.user_folder, "OV2006_Log.txt")
        self.runs = os.path.join(self.run_.home, "runs")
        self.project = os.path.join(self.runs, "fixture")
        os.makedirs(self.project)

    def run_commands(self, lines):
        if os.path.exists(self.log):
            os.remove(self.log)
        with open(FIXTURE, newline="") as f:
            fixture = f.read().replace("\r\n", "\n").rstrip("\n").split("\n")
        defines = ["DEFINE: CAGE %s %s" % item for item in CAGE.items()]
        path = os.path.join(self.runs, "cage.kcl")
        with open(path, "w", newline="") as f:
            f.write("\r\n".join(fixture + defines + lines + ["EXIT:", ""]))
        self.run_.start(path, "/HIDE")
        self.wait_for_end_of_run()
        rc, out = self.run_.terminate()
        self.assertEqual(rc, 0, out)

    def viewer_calls(self, expected):
        """The recorded calls once there are as many as expected (the
        viewer runs detached), or after a few seconds."""
        end = time.monotonic() + (10 if expected else 1)
        calls = []
        while time.monotonic() < end:
            if os.path.exists(self.calls):
                with open(self.calls) as f:
                    calls = [line.rstrip("\n") for line in f]
                if expected and len(calls) >= expected:
                    break
            time.sleep(0.1)
        return calls

    def test_cage_scene_validates_and_holds_one_cage_at_the_cage_box(self):
        scene = os.path.join(self.project, "cage.xml")
        self.run_commands(["DEFINE: GENERAL 3D_OUTPUT %s" % scene, "DEFINE: GENERAL 3D_DISPLAY yes",
                           "EXECUTE: CAGE"])
        validate(self, scene)
        self.assertFalse(os.path.exists(os.path.join(self.project, "parasite.xml")))
        with open(scene, "rb") as a, open(os.path.join(self.project, "vs3d_backup.xml"), "rb") as b:
            self.assertEqual(a.read(), b.read())
        root = ET.parse(scene).getroot()
        # The fixture's types, every one, in the tables' orders.
        tables = {t.get("NAME"): [(e.findtext("NAME"), e.get("GValue")) for e in t.findall("LEGEND_ENTRY")]
                  for t in root.find("TABLES").findall("TABLE")}
        self.assertEqual(tables["Lithology"], [("Clay", " 1.00000000000000E+0000"),
                                               ("Limestone", " 3.00000000000000E+0000"),
                                               ("Sand & gravel", " 2.00000000000000E+0000")])
        self.assertEqual([n for n, _ in tables["Stratigraphy"]], ["Topsoil", "Silt -- upper", "Sand", "Bedrock"])
        self.assertEqual([n for n, _ in tables["Well-Construction"]], ["Casing", "Screen"])
        # Exactly one cage, though PLOT_CAGE is on, over the CAGE box.
        cages = [g for g in root.iter("GROUP") if g.get("Name") == "Perimeter Cage"]
        self.assertEqual(len(cages), 1)
        cage = cages[0]
        self.assertEqual([g.get("Name") for g in cage.findall("GROUP")], ["Outline", "South Grid", "Base Grid", "Labels"])
        edges = cage.find("GROUP[@Name='Outline']/GROUP[@Name='Cube']/LINES")
        xs = sorted({float(v.findtext("X")) for v in edges.iter("VERTEX_3D")})
        zs = sorted({float(v.findtext("Z")) for v in edges.iter("VERTEX_3D")})
        self.assertEqual((xs, zs), ([0.0, 1000.0], [150.0, 260.0]))
        # South face: vertical lines at x 0, 300, 600, 900 from z 150 to
        # 260; horizontal lines at z 150, 200, 250 across the whole width.
        south = cage.find("GROUP[@Name='South Grid']")
        lines = {l.findtext("NAME"): [tuple(float(v.findtext(a)) for a in "XYZ") for v in l.findall("VERTEX_3D")]
                 for l in south.findall("LINES")}
        self.assertEqual(lines["Vertical Lines"][0::2], [(x, 0.0, 150.0) for x in (0, 300, 600, 900)])
        self.assertEqual(lines["Vertical Lines"][1::2], [(x, 0.0, 260.0) for x in (0, 300, 600, 900)])
        self.assertEqual(lines["Horizontal Lines"], [p for z in (150, 200, 250) for p in ((0, 0, z), (1000, 0, z))])
        # Label groups of the south and base edges only; the south-west
        # edge carries z, 10 % of each axis outside the box.
        labels = cage.find("GROUP[@Name='Labels']")
        self.assertEqual([g.get("Name") for g in labels.findall("GROUP")],
                         ["Southern Base", "Northern Base", "Eastern Base", "Western Base", "Southern Top",
                          "Southwest", "Southeast"])
        southwest = labels.find("GROUP[@Name='Southwest']")
        texts = southwest.findall("BMPTEXT")
        # Label texts are for reading: the locale's decimal separator.
        self.assertEqual([t.findtext("NAME") for t in texts],
                         [z + decimal_point() + "0" for z in ("150", "200", "250")])
        position = texts[0].find("TEXT_DATA")
        self.assertEqual(first_vertex(position), (-100.0, -60.0, 150.0))
        # The viewer got one argument: the scene.
        self.assertEqual(self.viewer_calls(1), ["1|" + scene])

    def test_no_viewer_without_3d_display_and_two_cage_scenes_join(self):
        first = os.path.join(self.project, "first.xml")
        second = os.path.join(self.project, "second.xml")
        joined = os.path.join(self.project, "joined.xml")
        self.run_commands(["DEFINE: GENERAL 3D_DISPLAY no",
                           "DEFINE: GENERAL 3D_OUTPUT %s" % first, "EXECUTE: CAGE",
                           "DEFINE: CAGE X_MAX 2000",
                           "DEFINE: GENERAL 3D_OUTPUT %s" % second, "EXECUTE: CAGE",
                           "DEFINE: APPEND_3D INPUT_FILE_1 %s" % first,
                           "DEFINE: APPEND_3D INPUT_FILE_2 %s" % second,
                           "DEFINE: APPEND_3D OUTPUT_FILE %s" % joined, "EXECUTE: APPEND_3D"])
        for path in (first, second, joined):
            validate(self, path)
        self.assertEqual(self.viewer_calls(0), [])
        root = ET.parse(joined).getroot()
        cages = [g for g in root.iter("GROUP") if g.get("Name") == "Perimeter Cage"]
        self.assertEqual(len(cages), 2)
        maxima = [max(float(v.findtext("X")) for v in c.find("GROUP[@Name='Outline']").iter("VERTEX_3D"))
                  for c in cages]
        self.assertEqual(maxima, [1000.0, 2000.0])
        # One set of tables: the first file's.
        self.assertEqual(len(root.findall("TABLES")), 1)
        self.assertEqual(len(root.findall("LEGENDS")), 1)


if __name__ == "__main__":
    unittest.main()
