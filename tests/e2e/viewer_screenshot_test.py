"""The real Vistrex3D2006 on a private X server with Mesa's software
driver draws the objects of its scene, not only the reference items: a red
sphere fills the middle of the view in the X screen that ImageMagick's
import reads, and the filled Base wall shows below it."""
import os
import shutil
import unittest

from viewer_program_test import ViewerRun, poll

SPHERE = """<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE V3D SYSTEM "Vistrex3D2006.dtd">
<V3D><TABLES/><LEGENDS/><GROUP><GROUP Name="shapes" Enabled="y">
<SPHERES Enabled="y"><NAME>ball</NAME><SPHERE><COLOR Red="255" Green="0" Blue="0"/>
<VERTEX_3D><X>100</X><Y>200</Y><Z>30</Z></VERTEX_3D><RADIUS>10</RADIUS></SPHERE></SPHERES>
</GROUP></GROUP></V3D>
"""


def rgb(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5)) if text else None


class ViewerScreenshotTest(unittest.TestCase):
    def setUp(self):
        if shutil.which("Xvfb") is None or shutil.which("import") is None:
            self.skipTest("Xvfb or ImageMagick is not installed")
        self.run_ = ViewerRun()

    def tearDown(self):
        self.run_.cleanup()

    def test_scene_objects_appear_on_the_screen(self):
        run = self.run_
        scene = os.path.join(run.scenes, "sphere.xml")
        with open(scene, "w") as f:
            f.write(SPHERE)
        run.start(scene)
        # The window sits at (20, 20) with the 220-pixel data panel on the
        # left; the sphere, fitted into the view, covers its middle.
        def red():
            c = rgb(run.pixel(440, 250))
            return c is not None and c[0] > 150 and c[1] < 80 and c[2] < 80 and c
        colour = poll(red)
        self.assertTrue(colour, run.pixel(440, 250))
        # The filled Base wall (yellow at opacity 0.2 over the grey) below.
        wall = rgb(run.pixel(440, 340))
        self.assertIsNotNone(wall)
        self.assertGreater(wall[0], wall[2] + 20, wall)
        status, output = run.terminate()
        self.assertEqual(status, 0, output)


if __name__ == "__main__":
    unittest.main()
