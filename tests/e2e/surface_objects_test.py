"""End-to-end run of SURFACEOBJ on the shared fixture project
(tests/data/projects/fixture_project.kcl): a command file of a building,
a road, a wall, markers and groups becomes a scene that xmllint validates
against the viewer's DTD; Python's XML parser checks the roof against the
outline's shoelace area, the road's corners and the nesting, and the
polygon work files are gone once the program has closed."""
import glob
import os
import subprocess
import unittest
import xml.etree.ElementTree as ET

from ov_run import CommandFileLog, ProgramRun, decimal_point

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DTD = os.path.join(SOURCE, "app", "vistrex3d2006", "Vistrex3D2006.dtd")
FIXTURE = os.path.join(SOURCE, "tests", "data", "projects", "fixture_project.kcl")

OUTLINE = [(100, 100), (160, 100), (160, 130), (130, 130), (130, 160), (100, 160)]

COMMANDS = "\n".join(
    ["{ a site plan }", "GROUP_START: Site", "BUILDING_HEIGHT: 12", "BUILDING: Main Hall"]
    + ["%g %g" % p for p in OUTLINE]
    + ["END:", "ROAD_WIDTH: 6", "ROAD: Access", "0 0", "50 0", "50 50", "END:",
       "WALL_HEIGHT: 2", "WALL: Fence", "0 100", "0 200", "END:",
       "GROUP_END: Site", "CONE: 10 10 Marker", "halt:", "CONE: 20 20 Never", ""])


def vertices(element):
    return [tuple(float(v.findtext(a)) for a in "XYZ") for v in element.iter("VERTEX_3D")]


def shoelace(points):
    return 0.5 * sum(x1 * y2 - x2 * y1 for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]))


class SurfaceObjects(CommandFileLog, unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"], "OV2006")
        self.addCleanup(self.run_.cleanup)
        built = os.path.dirname(os.path.abspath(os.environ["OV2006"]))
        program = os.path.dirname(self.run_.executable)
        for name in os.listdir(built):
            if os.path.isdir(os.path.join(built, name)) or name.endswith(".dtd"):
                os.symlink(os.path.join(built, name), os.path.join(program, name))
        self.log = os.path.join(self.run_.user_folder, "OV2006_Log.txt")
        self.runs = os.path.join(self.run_.home, "runs")
        os.makedirs(os.path.join(self.runs, "fixture"))

    def site_plan(self):
        """The site plan's object file, its scene and the fixture's lines."""
        objects = os.path.join(self.runs, "site.txt")
        with open(objects, "w") as f:
            f.write(COMMANDS)
        with open(FIXTURE, newline="") as f:
            fixture = f.read().replace("\r\n", "\n").rstrip("\n").split("\n")
        return objects, os.path.join(self.runs, "fixture", "site.xml"), fixture

    def test_a_site_plan_becomes_a_valid_scene(self):
        objects, scene, fixture = self.site_plan()
        lines = fixture + ["DEFINE: GENERAL 3D_OUTPUT %s" % scene, "DEFINE: GENERAL 3D_DISPLAY no",
                           "DEFINE: SURFACEOBJ INPUT %s" % objects, "DEFINE: SURFACEOBJ WARP no",
                           "DEFINE: SURFACEOBJ ELEVATION 200", "EXECUTE: SURFACEOBJ", "EXIT:", ""]
        path = os.path.join(self.runs, "site.kcl")
        with open(path, "w", newline="") as f:
            f.write("\r\n".join(lines))
        self.run_.start(path, "/HIDE")
        self.wait_for_end_of_run()
        rc, out = self.run_.terminate()
        self.assertEqual(rc, 0, out)

        done = subprocess.run(["xmllint", "--noout", "--nonet", "--dtdvalid", DTD, scene],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.assertEqual(done.returncode, 0, done.stdout.decode(errors="replace"))
        top = ET.parse(scene).getroot().find("GROUP")
        site = top.find("GROUP[@Name=' Site']")
        self.assertIsNotNone(site)
        self.assertEqual([g.get("Name") for g in site.findall("GROUP")], [" Main Hall", " Access", " Fence"])
        self.assertEqual([c.findtext("NAME") for c in top.findall("CONES")], [" Marker"])

        hall = site.find("GROUP[@Name=' Main Hall']")
        self.assertEqual(len(hall.find("GROUP[@Name='Walls']").findall("TRI_LIST")), len(OUTLINE))
        roof = [vertices(t) for t in hall.find("GROUP[@Name='Roof']").findall("TRIANGLE")]
        self.assertTrue(all(z == 212.0 for t in roof for (_, _, z) in t))
        covered = sum(shoelace([(x, y) for x, y, _ in t]) for t in roof)
        self.assertAlmostEqual(covered, shoelace(OUTLINE), places=6)
        # The area is for reading: the locale's separators, digits grouped.
        point = decimal_point()
        self.assertEqual(hall.findtext("INFO"), "Area = 2%s700%s0" % ("," if point == "." else ".", point))

        road = site.find("GROUP[@Name=' Access']")
        names = [t.findtext("NAME") for t in road.findall("TRI_LIST")]
        self.assertEqual(names, ["Segment", "Segment", "Connector"])
        first = vertices(road.findall("TRI_LIST")[0])
        for got, want in zip(first, [(0, 3, 200), (50, 3, 200), (0, -3, 200), (50, -3, 200)]):
            for g, w in zip(got, want):
                self.assertAlmostEqual(g, w, places=6)

        fence = site.find("GROUP[@Name=' Fence']")
        self.assertEqual(len(fence.findall("TRI_LIST")), 1)
        # The work files of the roofs are temporary files of the run.
        self.assertEqual(glob.glob(os.path.join(self.run_.user_folder, "Poly*.tmp")), [])
        self.assertEqual(glob.glob(os.path.join(self.run_.user_folder, "TriP*.tmp")), [])

    def test_a_missing_command_file_fails_its_line(self):
        """SURFACEOBJ on a command file that is not there makes no scene:
        the error names the file, the line counts as failed (it used to
        count as done), the later line still runs, and HALT: ends the
        program with status 1."""
        missing = os.path.join(self.runs, "none.txt")
        objects, scene, fixture = self.site_plan()
        lines = fixture + ["DEFINE: GENERAL 3D_OUTPUT %s" % scene, "DEFINE: GENERAL 3D_DISPLAY no",
                           "DEFINE: SURFACEOBJ INPUT %s" % missing, "DEFINE: SURFACEOBJ WARP no",
                           "DEFINE: SURFACEOBJ ELEVATION 200", "EXECUTE: SURFACEOBJ",
                           "DEFINE: SURFACEOBJ INPUT %s" % objects, "EXECUTE: SURFACEOBJ"]
        rc, out, log, failed = self.run_to_halt_file(os.path.join(self.runs, "halt.kcl"), lines)
        self.assertEqual(rc, 1, out)
        self.assertTrue(any("The input file [%s] does not exist." % missing in l for l in log), log)
        self.assertEqual(failed,
                         ["<<KCL>>EXECUTE: SURFACEOBJ in line %d failed." % (1 + lines.index("EXECUTE: SURFACEOBJ"))])
        self.assertTrue(os.path.exists(scene), log)


if __name__ == "__main__":
    unittest.main()
